/*
 * Extends the header's single-letter conversions to whole strings: the converters take their text
 * by value and rewrite that copy, and the comparison folds both sides letter by letter without
 * building new strings.
 */
#include "platform/sys/ascii_case.h"

namespace kavrelin::sys {

std::string UpperAscii(std::string text) {
  for (char& letter : text) letter = UpperAscii(letter);
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& letter : text) letter = LowerAscii(letter);
  return text;
}

bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t index = 0; index < left.size(); ++index) {
    if (LowerAscii(left[index]) != LowerAscii(right[index])) return false;
  }
  return true;
}

}  // namespace kavrelin::sys
