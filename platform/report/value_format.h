// Display formats: how a field's value or a print date becomes text.
// Numbers: a pattern of '#' and '0' placeholders with an optional grouping
// and decimal separator, "#,##0.00" (1,234.50) or "#.##0,00" (1.234,50);
// text before and after the places prints as it stands ("#.##0,00 TL").
// Dates and times: the tokens yyyy, yy, mm, dd, hh, nn (minutes), ss and any
// other characters as they stand, "dd.mm.yyyy hh:nn". An empty format gives
// the value as the data view reads it (dates as dd.mm.yyyy). Halves round
// away from zero.
#pragma once

#include <ctime>
#include <string>

#include "platform/report/data_view.h"
#include "platform/report/decimal.h"

namespace kavrelin::engine {

std::string FormatValue(std::string value, ValueKind kind, const std::string& display_format);
// Numbers are formatted from their decimal digits, exactly; a double is
// first written as the shortest text that reads back the same.
std::string FormatDecimal(const Decimal& value, const std::string& pattern);
std::string FormatNumber(double value, const std::string& pattern);
std::string FormatDateTime(const std::tm& time, const std::string& pattern);

}  // namespace kavrelin::engine
