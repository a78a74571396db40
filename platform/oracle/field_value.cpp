#include "platform/oracle/field_value.h"

#include <cstdio>
#include <cstdlib>

namespace kavrelin::oracle {
namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Splits "[sign]digits[.digits][e[sign]digits]" into sign, digit string and
// the position of the decimal point within the digits. False for other text.
bool Parse(const std::string& text, bool& negative, std::string& digits, long& point) {
  size_t index = 0;
  negative = false;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
    negative = text[index] == '-';
    ++index;
  }
  digits.clear();
  point = -1;
  bool any_digit = false;
  for (; index < text.size(); ++index) {
    if (IsDigit(text[index])) {
      digits += text[index];
      any_digit = true;
    } else if (text[index] == '.' && point < 0) {
      point = static_cast<long>(digits.size());
    } else {
      break;
    }
  }
  if (!any_digit) return false;
  if (point < 0) point = static_cast<long>(digits.size());
  if (index < text.size() && (text[index] == 'e' || text[index] == 'E')) {
    ++index;
    size_t exponent_start = index;
    if (index < text.size() && (text[index] == '+' || text[index] == '-')) ++index;
    if (index == text.size() || !IsDigit(text[index])) return false;
    while (index < text.size() && IsDigit(text[index])) ++index;
    long exponent =
        std::strtol(text.substr(exponent_start, index - exponent_start).c_str(), nullptr, 10);
    constexpr long kLargestExponent = 400;  // beyond any double or Oracle NUMBER
    if (exponent > kLargestExponent || exponent < -kLargestExponent) return false;
    point += exponent;
  }
  return index == text.size();
}

}  // namespace

std::string PlainNumber(const std::string& text) {
  bool negative = false;
  std::string digits;
  long point = 0;
  // A driver that follows the session's NLS settings (Oracle's, for a
  // Turkish client) writes a decimal comma; numbers never carry group
  // separators, so one comma without a point is the decimal point.
  std::string number = text;
  size_t comma = number.find(',');
  if (comma != std::string::npos && number.find(',', comma + 1) == std::string::npos &&
      number.find('.') == std::string::npos) {
    number[comma] = '.';
  }
  if (!Parse(number, negative, digits, point)) return text;
  // Shift the point into the digit string, padding with zeros as needed.
  if (point < 0) {
    digits.insert(0, static_cast<size_t>(-point), '0');
    point = 0;
  }
  if (static_cast<size_t>(point) > digits.size())
    digits.append(static_cast<size_t>(point) - digits.size(), '0');
  std::string whole = digits.substr(0, static_cast<size_t>(point));
  std::string fraction = digits.substr(static_cast<size_t>(point));
  size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "0" : whole.substr(first);
  size_t last = fraction.find_last_not_of('0');
  fraction = last == std::string::npos ? "" : fraction.substr(0, last + 1);
  std::string result;
  if (negative && (whole != "0" || !fraction.empty())) result += '-';
  result += whole;
  if (!fraction.empty()) {
    result += '.';
    result += fraction;
  }
  return result;
}

std::string FormatDateTime(const SQL_TIMESTAMP_STRUCT& value) {
  char text[64];
  if (value.hour == 0 && value.minute == 0 && value.second == 0) {
    std::snprintf(text, sizeof(text), "%04d-%02u-%02u", value.year, value.month, value.day);
  } else {
    std::snprintf(text, sizeof(text), "%04d-%02u-%02u %02u:%02u:%02u", value.year, value.month,
                  value.day, value.hour, value.minute, value.second);
  }
  return text;
}

std::string NormaliseDateText(const std::string& text) {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char separator = ' ';
  int consumed = 0;
  int fields = std::sscanf(text.c_str(), "%4u-%2u-%2u%n", &year, &month, &day, &consumed);
  if (fields != 3 || consumed != 10) return text;
  size_t index = static_cast<size_t>(consumed);
  if (index < text.size()) {
    separator = text[index];
    if (separator != ' ' && separator != 'T') return text;
    int time_consumed = 0;
    if (std::sscanf(text.c_str() + index + 1, "%2u:%2u%n", &hour, &minute, &time_consumed) != 2)
      return text;
    index += 1 + static_cast<size_t>(time_consumed);
    if (index < text.size() && text[index] == ':') {
      int second_consumed = 0;
      if (std::sscanf(text.c_str() + index + 1, "%2u%n", &second, &second_consumed) != 1)
        return text;
      index += 1 + static_cast<size_t>(second_consumed);
      if (index < text.size() && text[index] == '.') {
        ++index;
        while (index < text.size() && IsDigit(text[index])) ++index;
      }
    }
    if (index != text.size()) return text;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return text;
  SQL_TIMESTAMP_STRUCT value{};
  value.year = static_cast<SQLSMALLINT>(year);
  value.month = static_cast<SQLUSMALLINT>(month);
  value.day = static_cast<SQLUSMALLINT>(day);
  value.hour = static_cast<SQLUSMALLINT>(hour);
  value.minute = static_cast<SQLUSMALLINT>(minute);
  value.second = static_cast<SQLUSMALLINT>(second);
  return FormatDateTime(value);
}

void TrimTrailingBlanks(std::string& text) {
  size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
}

}  // namespace kavrelin::oracle
