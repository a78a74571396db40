// ASCII case, the one home for it: letters A-Z and a-z change, every other
// byte (UTF-8 sequences included) stays as it is. Unlike std::toupper and
// std::tolower it never depends on the process locale, so a Turkish locale
// cannot turn "i" into "İ" in a keyword, a file extension or a registry key.
#pragma once

#include <string>
#include <string_view>

namespace kavrelin::sys {

constexpr char UpperAscii(char letter) {
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}
constexpr char LowerAscii(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);
// True when the two texts differ at most in the case of ASCII letters.
bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right);

}  // namespace kavrelin::sys
