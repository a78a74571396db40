/*
 * Pins down the exact decimal arithmetic behind report figures: parsing, adding, dividing,
 * rounding and comparing, and then printing through number formats. Most checks compare text,
 * because a comparison through doubles would hide the small errors these tests look for.
 */
#include "platform/report/decimal.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/report/value_format.h"

namespace kavrelin::engine {
namespace {

// A refused text is recorded as a failure and gives a default Decimal, so the calling test carries
// on without reading an empty optional.
Decimal D(const std::string& text) {
  const std::optional<Decimal> value = Decimal::Parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(Decimal());
}

TEST(DecimalTest, ParsesWhatFieldsHoldAndRefusesTheRest) {
  const struct {
    const char* text;
    const char* plain;  // null: refused
  } cases[] = {
      {"1234.50", "1234.5"}, {"-3", "-3"},        {"+0.0500", "0.05"}, {" 7 ", "7"},
      {"1.5E+3", "1500"},    {"25e-4", "0.0025"}, {".5", "0.5"},       {"5.", "5"},
      {"-0.000", "0"},       {"", nullptr},       {"1,5", nullptr},    {"12a", nullptr},
      {"e5", nullptr},       {"1e", nullptr},     {"1e999", nullptr},  {"--1", nullptr},
  };
  // The expected texts are in shortest form: trailing zeros go, an exponent is written out (25e-4
  // gives 0.0025) and a negative zero loses its sign.
  for (const auto& item : cases) {
    const std::optional<Decimal> value = Decimal::Parse(item.text);
    if (!item.plain) {
      EXPECT_FALSE(value.has_value()) << item.text;
      continue;
    }
    ASSERT_TRUE(value.has_value()) << item.text;
    EXPECT_EQ(value->ToString(), item.plain) << item.text;
  }
}

TEST(DecimalTest, SumsAreExactWhereDoublesDrift) {
  Decimal sum;
  for (int index = 0; index < 10; ++index) sum = sum + D("0.1");
  EXPECT_EQ(sum.ToString(), "1");
  EXPECT_EQ((D("0.1") + D("0.2")).ToString(), "0.3");
  EXPECT_EQ((D("99999999999999999999.99") + D("0.01")).ToString(), "100000000000000000000");
  EXPECT_EQ((D("-5.25") + D("2")).ToString(), "-3.25");
  EXPECT_EQ((D("5.25") + D("-5.25")).ToString(), "0");
  EXPECT_EQ((D("-1") + D("-2.5")).ToString(), "-3.5");
  // The lowest 64-bit value is written as a subtraction because 9223372036854775808 does not fit a
  // long long. For the same reason its sign cannot be dropped by negating it in 64 bits.
  EXPECT_EQ(Decimal(-9223372036854775807LL - 1).ToString(), "-9223372036854775808");
}

TEST(DecimalTest, DividesRoundsAndCompares) {
  EXPECT_EQ(D("10").DividedBy(3, 4).ToString(), "3.3333");
  // Division cuts off after the given number of decimals: -0.666... gives -0.66, where rounding
  // would give -0.67.
  EXPECT_EQ(D("-2").DividedBy(3, 2).ToString(), "-0.66");
  EXPECT_EQ(D("2.675").Rounded(2).ToString(), "2.68");  // 2.67499... as a double
  // Rounded takes halves away from zero, so -2.5 becomes -3 and not -2.
  EXPECT_EQ(D("-2.5").Rounded(0).ToString(), "-3");
  EXPECT_EQ(D("0.004").Rounded(2).ToString(2), "0.00");
  // ToString with a count rounds as well as pads, and the carry may add a digit.
  EXPECT_EQ(D("9.995").ToString(2), "10.00");
  EXPECT_EQ(D("0.0005").Rounded(2).ToString(), "0");
  EXPECT_LT(Decimal::Compare(D("-10"), D("-9.5")), 0);
  EXPECT_GT(Decimal::Compare(D("10.01"), D("10.001")), 0);
  EXPECT_TRUE(D("1003") == D("1003.000"));
}

TEST(DecimalTest, NumberFormatsWithFixedDecimalsAndTurkishGrouping) {
  const struct {
    const char* value;
    const char* format;
    const char* expected;
  } cases[] = {
      {"1234.5", "#.##0,00", "1.234,50"},
      {"1234567.891", "#.##0,00", "1.234.567,89"},
      {"0.5", "#.##0,00", "0,50"},
      {"-1234.5", "#.##0,00", "-1.234,50"},
      {"2.675", "0.00", "2.68"},
      {"12", "#,##0.000", "12.000"},
      {"0.25", "0", "0"},
      {"1234", "#.###", "1.234"},
      {"99999999999999999999.995", "#,##0.00", "100,000,000,000,000,000,000.00"},
      {"1234.5", "#.##0,00 TL", "1.234,50 TL"},
      {"3", "0 üye", "3 üye"},
      {"-7.25", "%0.0", "%-7.3"},
      {"1234", "#.### adet", "1.234 adet"},
  };
  for (const auto& item : cases)
    EXPECT_EQ(FormatDecimal(D(item.value), item.format), item.expected) << item.value;
  // The double sum is slightly above 0.3, and the two decimals of the format hide that.
  EXPECT_EQ(FormatNumber(0.1 + 0.2, "0.00"), "0.30");
}

}  // namespace
}  // namespace kavrelin::engine
