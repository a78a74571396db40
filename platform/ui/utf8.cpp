#include "platform/ui/utf8.h"

namespace kavrelin::ui {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid sequence starting at text[position], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t position) {
  auto lead = static_cast<unsigned char>(text[position]);
  std::size_t length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
  if (length == 0 || position + length > text.size()) return 0;
  for (std::size_t index = 1; index < length; ++index) {
    if ((static_cast<unsigned char>(text[position + index]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string result;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t length = SequenceLength(text, position);
    if (length == 0) {
      result.push_back(kReplacement);
      ++position;
      continue;
    }
    auto lead = static_cast<unsigned char>(text[position]);
    char32_t value = length == 1   ? lead
                     : length == 2 ? (lead & 0x1Fu)
                     : length == 3 ? (lead & 0x0Fu)
                                   : (lead & 0x07u);
    for (std::size_t index = 1; index < length; ++index) {
      value = (value << 6) | (static_cast<unsigned char>(text[position + index]) & 0x3Fu);
    }
    result.push_back(value);
    position += length;
  }
  return result;
}

std::string EncodeUtf8(char32_t character) {
  std::string out;
  auto add = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
    character = kReplacement;
  if (character < 0x80) {
    add(character);
  } else if (character < 0x800) {
    add(0xC0 | (character >> 6));
    add(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    add(0xE0 | (character >> 12));
    add(0x80 | ((character >> 6) & 0x3F));
    add(0x80 | (character & 0x3F));
  } else {
    add(0xF0 | (character >> 18));
    add(0x80 | ((character >> 12) & 0x3F));
    add(0x80 | ((character >> 6) & 0x3F));
    add(0x80 | (character & 0x3F));
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t character : text) out += EncodeUtf8(character);
  return out;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t length = SequenceLength(text, position);
    position += length == 0 ? 1 : length;
    ++count;
  }
  return count;
}

std::string CutToCharacters(std::string_view text, std::size_t max_characters) {
  std::size_t position = 0;
  for (std::size_t count = 0; count < max_characters && position < text.size(); ++count) {
    std::size_t length = SequenceLength(text, position);
    position += length == 0 ? 1 : length;
  }
  return std::string(text.substr(0, position));
}

std::string DropLastCharacter(std::string_view text) {
  std::size_t count = CharacterCount(text);
  return count == 0 ? std::string() : CutToCharacters(text, count - 1);
}

}  // namespace kavrelin::ui
