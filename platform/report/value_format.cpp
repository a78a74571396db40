/*
 * Prints decimals, doubles, dates and stored values by display patterns. FormatValue picks the
 * path by kind: numbers are parsed to Decimal, dates to std::tm. FormatNumber joins the same
 * number path, so rounding, padding and grouping happen in FormatDecimal alone, on decimal digits.
 * Values that don't parse come back unchanged.
 */
#include "platform/report/value_format.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace kavrelin::engine {
namespace {

constexpr int kMaxDecimals = 10;

// A grouping of 0 means no separator between thousands. ReadPattern replaces the default of
// min_integer_digits with its own count.
struct NumberPattern {
  int decimals = 0;
  int min_integer_digits = 1;
  char grouping = 0;
  char decimal_point = '.';
};

bool IsPlaceholder(char letter) { return letter == '#' || letter == '0'; }

// The later of two different separators is the decimal point; a single one
// followed by exactly three placeholders groups thousands.
NumberPattern ReadPattern(const std::string& pattern) {
  NumberPattern result;
  const std::size_t last = pattern.find_last_of(".,");
  if (last != std::string::npos) {
    // Looks for the other kind of separator. In "#.##0,00" the last one is ',' with two places
    // after it and '.' comes earlier, so '.' groups and ',' is the decimal point. "#,##0" has one
    // separator with three places up to the end, so it only groups.
    const std::size_t first = pattern.find_first_of(pattern[last] == '.' ? ',' : '.');
    std::size_t placeholders_after = 0;
    for (std::size_t index = last + 1; index < pattern.size() && IsPlaceholder(pattern[index]);
         ++index)
      ++placeholders_after;
    if (first != std::string::npos && first < last) {
      result.grouping = pattern[first];
      result.decimal_point = pattern[last];
      result.decimals = static_cast<int>(placeholders_after);
    } else if (placeholders_after == 3 && pattern.find(pattern[last]) == last &&
               last + 4 == pattern.size()) {
      result.grouping = pattern[last];
    } else {
      result.decimal_point = pattern[last];
      result.decimals = static_cast<int>(placeholders_after);
    }
  }
  if (result.decimals > kMaxDecimals) result.decimals = kMaxDecimals;
  // Only '0' places left of the decimal point set the minimum; '#' places add none. Without
  // decimals the whole pattern counts as integer part.
  const std::size_t integer_end = result.decimals > 0 ? last : pattern.size();
  result.min_integer_digits = 0;
  for (std::size_t index = 0; index < integer_end; ++index)
    if (pattern[index] == '0') ++result.min_integer_digits;
  return result;
}

// Needs year, month and day; missing time parts stay 0, so "2024-03-05T14:30" reads five numbers
// and leaves the seconds at 0. std::tm counts years from 1900 and months from 0, hence 124 and 2
// here.
bool ParseDateTime(const std::string& value, std::tm& time) {
  time = {};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const int read = std::sscanf(value.c_str(), "%d-%d-%d%*[ T]%d:%d:%d", &year, &month, &day, &hour,
                               &minute, &second);
  if (read < 3) return false;
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return true;
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::string FormatDecimal(const Decimal& value, const std::string& full_pattern) {
  // Text around the digit places prints as it stands: "#.##0,00 TL".
  const std::size_t first = full_pattern.find_first_of("#0.,");
  const std::size_t last = full_pattern.find_last_of("#0");
  const bool has_places = first != std::string::npos && last != std::string::npos && first <= last;
  const std::string prefix = has_places ? full_pattern.substr(0, first) : "";
  const std::string suffix = has_places ? full_pattern.substr(last + 1) : "";
  const std::string pattern =
      has_places ? full_pattern.substr(first, last - first + 1) : full_pattern;
  const NumberPattern format = ReadPattern(pattern);
  // Halves round away from zero, as people expect of money, not to even.
  const Decimal rounded = value.Rounded(format.decimals);
  std::string text = rounded.ToString(format.decimals);
  // The sign comes off so that padding and grouping see digits only; it goes back after the
  // prefix.
  if (rounded.Negative()) text.erase(0, 1);
  const std::size_t point = text.find('.');
  std::string integer = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // With no '0' place before the point, a zero integer part is not shown: 0.5 in "#.00" gives
  // ".50".
  if (integer == "0" && format.min_integer_digits == 0) integer.clear();
  const auto width = static_cast<std::size_t>(format.min_integer_digits);
  if (integer.size() < width) integer = std::string(width - integer.size(), '0') + integer;
  std::string grouped;
  for (std::size_t index = 0; index < integer.size(); ++index) {
    // A separator goes where the number of digits left is a multiple of three: 1234.5 in "#.##0,00
    // TL" has three left at index 1 and ends as "1.234,50 TL".
    if (format.grouping && index > 0 && (integer.size() - index) % 3 == 0)
      grouped += format.grouping;
    grouped += integer[index];
  }
  std::string result = prefix;
  if (rounded.Negative()) result.push_back('-');
  result.append(grouped);
  if (format.decimals > 0) {
    result.push_back(format.decimal_point);
    result.append(fraction);
  }
  result.append(suffix);
  return result;
}

// Working from the shortest digits rounds the number as people write it: 2.675 in "0.00" gives
// "2.68", though the double itself lies just below 2.675. Digits that Decimal can't parse are
// returned unformatted.
std::string FormatNumber(double value, const std::string& pattern) {
  char digits[64];
  // The shortest text that reads back as the same double.
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  const std::optional<Decimal> decimal =
      Decimal::Parse(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
  return decimal ? FormatDecimal(*decimal, pattern) : std::string(digits, written.ptr);
}

std::string FormatDateTime(const std::tm& time, const std::string& pattern) {
  std::string text;
  std::size_t index = 0;
  const auto starts = [&](const char* token) {
    return pattern.compare(index, std::char_traits<char>::length(token), token) == 0;
  };
  while (index < pattern.size()) {
    // The longer token must be tried first, or "yyyy" would print 2024 as "2424". "mm" is the
    // month and "nn" the minutes. Characters that start no token are copied.
    if (starts("yyyy"))
      text += std::to_string(time.tm_year + 1900), index += 4;
    else if (starts("yy"))
      text += TwoDigits((time.tm_year + 1900) % 100), index += 2;
    else if (starts("mm"))
      text += TwoDigits(time.tm_mon + 1), index += 2;
    else if (starts("dd"))
      text += TwoDigits(time.tm_mday), index += 2;
    else if (starts("hh"))
      text += TwoDigits(time.tm_hour), index += 2;
    else if (starts("nn"))
      text += TwoDigits(time.tm_min), index += 2;
    else if (starts("ss"))
      text += TwoDigits(time.tm_sec), index += 2;
    else
      text += pattern[index++];
  }
  return text;
}

// Empty values stay empty. Without a display format numbers keep their stored text, while dates
// fall back to a pattern that leaves out the time. Text, memo and blob values ignore the format.
std::string FormatValue(std::string value, ValueKind kind, const std::string& display_format) {
  if (value.empty()) return value;
  switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Number: {
      if (display_format.empty()) return value;
      const std::optional<Decimal> number = Decimal::Parse(value);
      if (!number) return value;
      return FormatDecimal(*number, display_format);
    }
    case ValueKind::DateTime: {
      std::tm time{};
      if (!ParseDateTime(value, time)) return value;
      return FormatDateTime(time, display_format.empty() ? "dd.mm.yyyy" : display_format);
    }
    case ValueKind::Text:
    case ValueKind::Memo:
    case ValueKind::Blob:
      return value;
  }
  return value;
}

}  // namespace kavrelin::engine
