#include "platform/oracle/field_value.h"

#include <gtest/gtest.h>

namespace kavrelin::oracle {
namespace {

TEST(FieldValueTest, NumbersInPlainDecimalForm) {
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

}  // namespace
}  // namespace kavrelin::oracle
