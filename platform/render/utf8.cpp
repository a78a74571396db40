/*
 * Decodes UTF-8 one code point at a time, encodes code points back, and converts whole strings to
 * UTF-16. Malformed input never fails: it turns into replacement characters, and decoding always
 * moves forward, so loops over a text end.
 */
#include "platform/render/utf8.h"

namespace kavrelin::render {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

unsigned char Byte(std::string_view text, std::size_t index) {
  return static_cast<unsigned char>(text[index]);
}

}  // namespace

// The caller must keep offset below the text's size, as the lead byte is read unchecked. The bytes
// E2 82 AC build 0x2, then 0x82, then 0x20AC.
char32_t NextCodePoint(std::string_view text, std::size_t& offset) {
  const unsigned char lead = Byte(text, offset);
  int length = 0;
  char32_t code_point = 0;
  if (lead < 0x80) {
    ++offset;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07u;
  } else {
    ++offset;
    return kReplacement;
  }
  // Must precede the loop, which reads the continuation bytes without a bound of its own.
  if (offset + static_cast<std::size_t>(length) > text.size()) {
    ++offset;
    return kReplacement;
  }
  for (int index = 1; index < length; ++index) {
    const unsigned char next = Byte(text, offset + static_cast<std::size_t>(index));
    if ((next & 0xC0) != 0x80) {
      // Skips just the lead byte, so a valid character behind a broken sequence survives: E2 82 41
      // gives two replacements and then A.
      ++offset;
      return kReplacement;
    }
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  offset += static_cast<std::size_t>(length);
  return code_point;
}

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  std::size_t offset = 0;
  while (offset < text.size()) {
    char32_t code_point = NextCodePoint(text, offset);
    // Beyond 16 bits a surrogate pair is needed: 0x1F600 leaves 0xF600, which splits into D83D and
    // DE00.
    if (code_point >= 0x10000) {
      code_point -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code_point >> 10));
      out += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
    } else {
      out += static_cast<char16_t>(code_point);
    }
  }
  return out;
}

}  // namespace kavrelin::render
