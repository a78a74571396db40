/*
 * Converts whole strings between UTF-8 and code points and cuts UTF-8 text by character, leaving
 * the byte-level work to the sys codec. Dropping the last character is a count followed by a cut
 * to one fewer.
 */
#include "platform/ui/utf8.h"

#include "platform/sys/utf8.h"

namespace kavrelin::ui {

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string result;
  std::size_t position = 0;
  while (position < text.size()) result.push_back(sys::NextCodePoint(text, position));
  return result;
}

std::string EncodeUtf8(char32_t character) {
  std::string out;
  sys::AppendUtf8(out, character);
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t character : text) sys::AppendUtf8(out, character);
  return out;
}

std::size_t CharacterCount(std::string_view text) { return sys::CharacterCount(text); }

std::string CutToCharacters(std::string_view text, std::size_t max_characters) {
  return std::string(sys::FirstCharacters(text, max_characters));
}

std::string DropLastCharacter(std::string_view text) {
  std::size_t count = CharacterCount(text);
  // Empty text is answered first because count is unsigned: 0 - 1 would wrap to the largest
  // size_t.
  return count == 0 ? std::string() : CutToCharacters(text, count - 1);
}

}  // namespace kavrelin::ui
