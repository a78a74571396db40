/*
 * Runs FormatValue over a table of stored texts, kinds and format strings, and compares each
 * result with the exact text expected.
 */
#include "platform/report/value_format.h"

#include <gtest/gtest.h>

#include <string>

namespace kavrelin::engine {
namespace {

TEST(ValueFormatTest, FormatsNumbersAndDates) {
  // A number that rounds to zero loses its minus sign (-0.004 gives 0.00), a half rounds away from
  // zero (-12.5 gives -13), and Text ignores its format.
  const struct {
    std::string value;
    ValueKind kind;
    std::string format;
    std::string expected;
  } cases[] = {
      {"1234567.5", ValueKind::Number, "#,##0.00", "1,234,567.50"},
      {"1234567.5", ValueKind::Number, "#.##0,00", "1.234.567,50"},
      {"-0.004", ValueKind::Number, "0.00", "0.00"},
      {"-12.5", ValueKind::Number, "0", "-13"},
      {"42", ValueKind::Integer, "", "42"},
      {"2026-03-09 14:05:00", ValueKind::DateTime, "", "09.03.2026"},
      {"2026-03-09 14:05:00", ValueKind::DateTime, "dd/mm/yy hh:nn", "09/03/26 14:05"},
      {"Ankara", ValueKind::Text, "#,##0", "Ankara"},
  };
  for (const auto& item : cases)
    EXPECT_EQ(FormatValue(item.value, item.kind, item.format), item.expected) << item.value;
}

}  // namespace
}  // namespace kavrelin::engine
