// How a column's value becomes the text a field shows: numbers in their
// plain decimal form, dates in one fixed form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/oracle/odbc_text.h"

namespace kavrelin::oracle {

// "12" for 12, 12.0, "1.2E1" or "012"; "-0.5" for "-.50"; "0" for "-0".
// No exponent and no trailing zeros after the point; a decimal comma ("12,5")
// is read as a point. Text that is no number
// is returned unchanged, so nothing the driver gives is lost.
std::string PlainNumber(const std::string& text);

// "YYYY-MM-DD HH:MM:SS", or "YYYY-MM-DD" when the time is midnight. The
// fraction of a second is dropped.
std::string FormatDateTime(const SQL_TIMESTAMP_STRUCT& value);

// A date kept as text (SQLite): "YYYY-MM-DD", optionally followed by
// " HH:MM" or "THH:MM" with seconds and a fraction, in the form above. Other
// text is returned unchanged.
std::string NormaliseDateText(const std::string& text);

// Trailing blanks (spaces) removed.
void TrimTrailingBlanks(std::string& text);
std::string_view WithoutTrailingBlanks(std::string_view text);

// The fetch path's forms of the three above. Each gives exactly what its
// general form gives, but returns the text itself when it is already in the
// plain form (most values are) and writes into `scratch` only otherwise,
// so that a value is not copied or parsed twice. The view is valid while
// `text` and `scratch` are.
std::string_view PlainNumberView(std::string_view text, std::string& scratch);
std::string_view NormaliseDateTextView(std::string_view text, std::string& scratch);
// Their first steps: true, with the result, for a value already in its
// form or one step from it (which is ASCII); false for any other text,
// which the functions above then read.
bool PlainNumberIfPrefix(std::string_view text, std::string_view& result);
bool NormaliseCanonicalDateText(std::string_view text, std::string_view& result,
                                std::string& scratch);

// FormatDateTime into `out`; returns the number of characters written.
constexpr size_t kDateTimeCapacity = 64;
size_t FormatDateTimeTo(const SQL_TIMESTAMP_STRUCT& value, char (&out)[kDateTimeCapacity]);

}  // namespace kavrelin::oracle
