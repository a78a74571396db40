/*
 * Pins how number and date texts are brought to one form, then holds a second set of functions to
 * the same results. Small tables of input and expected text fix PlainNumber, NormaliseDateText,
 * FormatDateTime and TrimTrailingBlanks. The view and buffer variants are then only required to
 * agree with those, so an error shared by both sides shows in the tables and not in the
 * comparison.
 */
#include "platform/oracle/field_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavrelin::oracle {
namespace {

TEST(FieldValueTest, NumbersInPlainDecimalForm) {
  // A comma is the decimal sign when it is the only separator: 12,50 becomes 12.5, while 1,2,3 and
  // 1,5.0 are no single number and come back unchanged. 123456789012345678 lies above 2^53, so a
  // detour through double would alter its digits.
  const std::pair<const char*, const char*> cases[] = {
      {"12", "12"},
      {"12.0", "12"},
      {"1.2E1", "12"},
      {"1.2e+1", "12"},
      {"012", "12"},
      {"-.50", "-0.5"},
      {"-0", "0"},
      {"0.000", "0"},
      {"1E-3", "0.001"},
      {"-1.25E-2", "-0.0125"},
      {"123456789012345678", "123456789012345678"},
      {"3.14159", "3.14159"},
      {"1E20", "100000000000000000000"},
      {"+7", "7"},
      {"12,50", "12.5"},
      {"-0,5E1", "-5"},
      {"1,2,3", "1,2,3"},
      {"1,5.0", "1,5.0"},
      {"abc", "abc"},
      {"1e", "1e"},
      {"", ""},
      {"1.2.3", "1.2.3"},
  };
  for (const auto& [text, plain] : cases) EXPECT_EQ(PlainNumber(text), plain) << text;
}

TEST(FieldValueTest, DatesInOneFormTimeDroppedAtMidnight) {
  SQL_TIMESTAMP_STRUCT value{};
  value.year = 2024, value.month = 1, value.day = 5;
  EXPECT_EQ(FormatDateTime(value), "2024-01-05");
  value.hour = 9, value.minute = 3, value.second = 7;
  EXPECT_EQ(FormatDateTime(value), "2024-01-05 09:03:07");
  // Missing seconds are filled with 00 and a fraction of a second is dropped. Text that is no
  // valid date in year-month-day order, such as month 13, comes back untouched.
  const std::pair<const char*, const char*> texts[] = {
      {"2024-01-05", "2024-01-05"},
      {"2024-01-05 00:00:00", "2024-01-05"},
      {"2024-01-05T10:30", "2024-01-05 10:30:00"},
      {"2024-01-05 10:30:15.250", "2024-01-05 10:30:15"},
      {"2024-13-05", "2024-13-05"},
      {"05.01.2024", "05.01.2024"},
  };
  for (const auto& [text, formatted] : texts) EXPECT_EQ(NormaliseDateText(text), formatted) << text;
}

TEST(FieldValueTest, TrimsTrailingBlanksOnly) {
  std::string text = "  ab  ";
  TrimTrailingBlanks(text);
  EXPECT_EQ(text, "  ab");
  std::string blanks = "   ";
  TrimTrailingBlanks(blanks);
  EXPECT_EQ(blanks, "");
}

// The fetch path's forms give what the general ones give, for every text
// made of the characters that matter, up to five long, and for dates one
// step off their form.
TEST(FieldValueTest, FastFormsAgreeWithTheGeneralOnes) {
  const std::string alphabet = "0-.19e,+ ";
  std::vector<std::string> texts = {""};
  // Each round extends only the texts of the round before, which start at first: round 1 takes the
  // empty text, round 2 the nine at indexes 1 to 9. The end is read before the inner loop because
  // push_back moves it. With the empty text this gives 1 + 9 + 81 + 729 + 6561 + 59049 = 66430
  // texts.
  for (size_t length = 1, first = 0; length <= 5; ++length) {
    const size_t last = texts.size();
    for (size_t index = first; index < last; ++index) {
      for (char ch : alphabet) texts.push_back(texts[index] + ch);
    }
    first = last;
  }
  std::string scratch;
  for (const std::string& text : texts) {
    ASSERT_EQ(PlainNumberView(text, scratch), PlainNumber(text)) << "'" << text << "'";
  }
  const char* const dates[] = {"2024-01-05",
                               "2024-01-05 00:00:00",
                               "2024-01-05T00:00:00",
                               "2024-01-05 10:30:15",
                               "2024-01-05T10:30:15",
                               "2024-01-05 10:30:15.",
                               "2024-01-05 10:30:15.250",
                               "2024-01-05 10:30:15x",
                               "2024-01-05 10:30",
                               "2024-00-05",
                               "2024-12-32",
                               "2024-01-05 24:00:00",
                               "2024-01-05 23:60:00",
                               "2024-01-05 23:59:60",
                               "0000-01-01",
                               "+024-01-05",
                               " 2024-01-05",
                               "2024-1-05",
                               "2024-01-05 ",
                               "2024-01-05 1:30:00",
                               "2024-01-05T10:30:15.25Z",
                               "",
                               "2024/01/05"};
  for (const char* date : dates) {
    ASSERT_EQ(NormaliseDateTextView(date, scratch), NormaliseDateText(date)) << date;
  }
  // Negative and five-digit years and a three-digit month leave the usual widths, so they try the
  // buffer's capacity too.
  SQL_TIMESTAMP_STRUCT stamps[] = {{2024, 1, 5, 0, 0, 0, 0},  {2024, 1, 5, 10, 30, 15, 250},
                                   {0, 1, 1, 0, 0, 1, 0},     {9999, 12, 31, 23, 59, 59, 0},
                                   {-44, 3, 15, 12, 0, 0, 0}, {12000, 1, 1, 0, 0, 0, 0},
                                   {2024, 100, 5, 0, 0, 0, 0}};
  for (const SQL_TIMESTAMP_STRUCT& stamp : stamps) {
    char out[kDateTimeCapacity];
    EXPECT_EQ(std::string(out, FormatDateTimeTo(stamp, out)), FormatDateTime(stamp));
  }
}

}  // namespace
}  // namespace kavrelin::oracle
