/*
 * Turns driver values into the text that fields show: numbers in plain decimal form, dates in one
 * fixed layout. Text takes one of two routes. The View functions first try a quick check that can
 * return a slice of the input, and fall back to PlainNumber or NormaliseDateText, which build a
 * new string. Both routes must give the same text for the same value, so a change to one form has
 * to be made in the other as well. Timestamp structures go through FormatDateTime or its buffer
 * version, which share the layout used for date texts.
 */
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
  // Minus one means that no point has been seen, so a second point ends the loop and the text is
  // refused. "-.50" gives digits "50" with point 0.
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
    // strtol stops at the limits of long when the exponent has too many digits, so such a text
    // still fails the range check below. That check also bounds the zeros PlainNumber has to add.
    long exponent =
        std::strtol(text.substr(exponent_start, index - exponent_start).c_str(), nullptr, 10);
    constexpr long kLargestExponent = 400;  // beyond any double or Oracle NUMBER
    if (exponent > kLargestExponent || exponent < -kLargestExponent) return false;
    // The exponent only moves the point: "12.5e1" has digits "125" and point 2, which becomes 3,
    // so the value is 125.
    point += exponent;
  }
  return index == text.size();
}

// Numbers whose plain form is a prefix of their text: [-]digits[.digits]
// without a leading zero before other digits; the plain form drops the
// fraction's trailing zeros, and the point when nothing is left after it.
// False for other text and for a negative zero, which PlainNumber reads.
bool PlainNumberPrefix(std::string_view text, size_t& length) {
  size_t index = text.size() > 0 && text[0] == '-' ? 1 : 0;
  const size_t whole_start = index;
  while (index < text.size() && IsDigit(text[index])) ++index;
  const size_t whole_end = index;
  if (whole_end == whole_start) return false;
  // "012" is refused because its plain form "12" is not a prefix of it; "0" and "0.5" pass.
  if (whole_end - whole_start > 1 && text[whole_start] == '0') return false;
  length = whole_end;
  if (index < text.size()) {
    if (text[index] != '.') return false;
    ++index;
    while (index < text.size() && IsDigit(text[index])) {
      // The length grows only at a nonzero digit, so trailing zeros stay outside it: "12.50" ends
      // at 4 for "12.5", and "12.00" stays at 2 for "12".
      if (text[index] != '0') length = index + 1;
      ++index;
    }
    if (index != text.size()) return false;
  }
  // "-0" and "-0.00" both end with length 2, and their plain form "0" has no sign, so they are
  // left to PlainNumber. "-0.5" has length 4 and passes.
  const bool negative_zero = whole_start == 1 && length == 2 && text[1] == '0';
  return !negative_zero;
}

// Does not check the length: the caller must know that text holds start + count characters.
bool DigitsAt(std::string_view text, size_t start, size_t count, unsigned& value) {
  value = 0;
  for (size_t index = start; index < start + count; ++index) {
    if (!IsDigit(text[index])) return false;
    value = value * 10 + static_cast<unsigned>(text[index] - '0');
  }
  return true;
}

// Fills from the right, which pads with zeros: 7 with count 2 becomes "07". Digits beyond count
// are lost, so the caller checks the range first.
void WriteDigits(char* out, unsigned value, size_t count) {
  for (size_t index = count; index > 0; --index) {
    out[index - 1] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// A date text in the form NormaliseDateText gives or one step from it:
// "YYYY-MM-DD", then optionally " HH:MM:SS" or "THH:MM:SS" and a fraction.
// False for anything else, which the general form then reads.
bool NormaliseCanonicalDate(std::string_view text, std::string_view& result, std::string& scratch) {
  constexpr size_t kDateLength = 10;
  constexpr size_t kDateTimeLength = 19;
  // The fixed positions read below are valid only for 10 characters or at least 19. "2024-03-05
  // 10:20" has 16 and goes to the general form.
  if (text.size() != kDateLength && text.size() < kDateTimeLength) return false;
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!DigitsAt(text, 0, 4, year) || text[4] != '-' || !DigitsAt(text, 5, 2, month) ||
      text[7] != '-' || !DigitsAt(text, 8, 2, day) || month < 1 || month > 12 || day < 1 ||
      day > 31) {
    return false;
  }
  if (text.size() == kDateLength) {
    result = text;
    return true;
  }
  if ((text[10] != ' ' && text[10] != 'T') || !DigitsAt(text, 11, 2, hour) || text[13] != ':' ||
      !DigitsAt(text, 14, 2, minute) || text[16] != ':' || !DigitsAt(text, 17, 2, second) ||
      hour > 23 || minute > 59 || second > 60) {
    return false;
  }
  if (text.size() > kDateTimeLength) {
    if (text[kDateTimeLength] != '.') return false;
    for (size_t index = kDateTimeLength + 1; index < text.size(); ++index) {
      if (!IsDigit(text[index])) return false;
    }
  }
  // Midnight is judged without the fraction, as in FormatDateTime, so "2024-03-05 00:00:00.7"
  // becomes "2024-03-05".
  if (hour == 0 && minute == 0 && second == 0) {
    result = text.substr(0, kDateLength);
  } else if (text[10] == ' ' && text.size() == kDateTimeLength) {
    result = text;
  } else {
    // Only a "T" or a fraction on a time other than midnight needs a copy: "2024-03-05T10:20:30.5"
    // becomes "2024-03-05 10:20:30". The result then points into scratch, which must outlive it.
    scratch.assign(text.substr(0, kDateTimeLength));
    scratch[10] = ' ';
    result = scratch;
  }
  return true;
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
  // Returns text and not number, so a value that fails to parse keeps its comma.
  if (!Parse(number, negative, digits, point)) return text;
  // Shift the point into the digit string, padding with zeros as needed.
  if (point < 0) {
    // "1.5e-3" arrives as digits "15" with point -2; two zeros in front give "0015" with point 0,
    // which ends as "0.0015".
    digits.insert(0, static_cast<size_t>(-point), '0');
    point = 0;
  }
  // "12e2" arrives as digits "12" with point 4 and is filled up to "1200". Without this the substr
  // calls below could start past the end.
  if (static_cast<size_t>(point) > digits.size())
    digits.append(static_cast<size_t>(point) - digits.size(), '0');
  std::string whole = digits.substr(0, static_cast<size_t>(point));
  std::string fraction = digits.substr(static_cast<size_t>(point));
  size_t first = whole.find_first_not_of('0');
  whole = first == std::string::npos ? "0" : whole.substr(first);
  size_t last = fraction.find_last_not_of('0');
  fraction = last == std::string::npos ? "" : fraction.substr(0, last + 1);
  std::string result;
  // The sign is decided after the zeros are stripped, so "-0.00" gives "0" while "-.50" gives
  // "-0.5".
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

// Writes no terminating zero: the returned length is the only mark of where the text ends.
size_t FormatDateTimeTo(const SQL_TIMESTAMP_STRUCT& value, char (&out)[kDateTimeCapacity]) {
  constexpr unsigned kTwoDigits = 99;
  constexpr SQLSMALLINT kFourDigits = 9999;
  // WriteDigits has fixed widths, so a negative year or a field too wide for its place goes to
  // FormatDateTime, whose widths are minimums.
  if (value.year < 0 || value.year > kFourDigits || value.month > kTwoDigits ||
      value.day > kTwoDigits || value.hour > kTwoDigits || value.minute > kTwoDigits ||
      value.second > kTwoDigits) {
    std::string text = FormatDateTime(value);  // the rare wide field: the general form
    size_t length = text.copy(out, kDateTimeCapacity);
    return length;
  }
  WriteDigits(out, static_cast<unsigned>(value.year), 4);
  out[4] = '-';
  WriteDigits(out + 5, value.month, 2);
  out[7] = '-';
  WriteDigits(out + 8, value.day, 2);
  if (value.hour == 0 && value.minute == 0 && value.second == 0) return 10;
  out[10] = ' ';
  WriteDigits(out + 11, value.hour, 2);
  out[13] = ':';
  WriteDigits(out + 14, value.minute, 2);
  out[16] = ':';
  WriteDigits(out + 17, value.second, 2);
  return 19;
}

bool PlainNumberIfPrefix(std::string_view text, std::string_view& result) {
  size_t length = 0;
  if (!PlainNumberPrefix(text, length)) return false;
  result = text.substr(0, length);
  return true;
}

bool NormaliseCanonicalDateText(std::string_view text, std::string_view& result,
                                std::string& scratch) {
  return NormaliseCanonicalDate(text, result, scratch);
}

std::string_view PlainNumberView(std::string_view text, std::string& scratch) {
  size_t length = 0;
  if (PlainNumberPrefix(text, length)) return text.substr(0, length);
  scratch = PlainNumber(std::string(text));
  return scratch;
}

std::string_view NormaliseDateTextView(std::string_view text, std::string& scratch) {
  std::string_view result;
  if (NormaliseCanonicalDate(text, result, scratch)) return result;
  scratch = NormaliseDateText(std::string(text));
  return scratch;
}

std::string NormaliseDateText(const std::string& text) {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char separator = ' ';
  int consumed = 0;
  int fields = std::sscanf(text.c_str(), "%4u-%2u-%2u%n", &year, &month, &day, &consumed);
  // The %n count is not part of sscanf's result, hence 3. Requiring 10 characters refuses
  // "2024-3-5", which also yields three numbers but uses only 8.
  if (fields != 3 || consumed != 10) return text;
  size_t index = static_cast<size_t>(consumed);
  if (index < text.size()) {
    separator = text[index];
    if (separator != ' ' && separator != 'T') return text;
    int time_consumed = 0;
    // Hour and minute may have one digit and seconds may be absent: "2024-03-05 9:05" becomes
    // "2024-03-05 09:05:00".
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
    // Anything left over, such as a zone suffix, makes the whole text return unchanged instead of
    // losing that part.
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
  // For a text of blanks alone nothing is found and the erase starts at 0, leaving it empty. Only
  // spaces count; tabs stay.
  text.erase(last == std::string::npos ? 0 : last + 1);
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace kavrelin::oracle
