/*
 * Everything that reads UTF-8 here steps through NextCodePoint, and everything that writes it goes
 * through AppendUtf8, so counts, cuts and conversions agree on what a character is. Neither
 * reports bad input: both put U+FFFD in its place and carry on. IsValidUtf8 is the one that tells
 * such a replacement from a U+FFFD really present in the text. The UTF-16 steps come from the
 * templates in the header.
 */
#include "platform/sys/utf8.h"

namespace kavrelin::sys {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kFirstAstral = 0x10000;
constexpr char16_t kHighSurrogate = 0xD800;
constexpr char16_t kLastSurrogate = 0xDFFF;

bool IsSurrogate(char32_t unit) { return unit >= kHighSurrogate && unit <= kLastSurrogate; }

// Where char is signed, a byte such as 0xE2 would be negative and pass the ASCII test below 0x80;
// the cast prevents that.
unsigned char Byte(std::string_view text, std::size_t index) {
  return static_cast<unsigned char>(text[index]);
}

}  // namespace

// The caller must ensure offset < text.size(), as the lead byte is read unchecked. Each path
// advances offset by at least one, which is what ends the callers' loops.
char32_t NextCodePoint(std::string_view text, std::size_t& offset) {
  const unsigned char lead = Byte(text, offset);
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;  // the least value of a sequence of this length: less is overlong
  if (lead < 0x80) {
    ++offset;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1Fu;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0Fu;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07u;
    smallest = kFirstAstral;
  } else {
    ++offset;
    return kReplacement;
  }
  // Tested before the continuation bytes are read, so the loop below stays inside the text.
  if (offset + length > text.size()) {
    ++offset;
    return kReplacement;
  }
  for (std::size_t index = 1; index < length; ++index) {
    const unsigned char next = Byte(text, offset + index);
    if ((next & 0xC0) != 0x80) {
      ++offset;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82, then 0x20AC (€).
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  if (code_point < smallest) {
    ++offset;
    return kReplacement;
  }
  offset += length;
  if (code_point > kMaxCodePoint || IsSurrogate(code_point)) return kReplacement;
  return code_point;
}

bool IsValidUtf8(std::string_view text) {
  static constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    // A genuine U+FFFD decodes to the same value as an error, so the bytes consumed are compared:
    // only EF BF BD is the real character.
    if (NextCodePoint(text, offset) == kReplacement &&
        text.substr(start, offset - start) != kEncodedReplacement) {
      return false;
    }
  }
  return true;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size(); ++count) NextCodePoint(text, offset);
  return count;
}

// The result is a view into the caller's text, not a copy. For "çay" and a count of 2 the offset
// stops at 3, since ç takes two bytes.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t offset = 0;
  for (std::size_t seen = 0; seen < count && offset < text.size(); ++seen) {
    NextCodePoint(text, offset);
  }
  return text.substr(0, offset);
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string characters;
  std::size_t offset = 0;
  while (offset < text.size()) characters.push_back(NextCodePoint(text, offset));
  return characters;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (const char32_t character : text) AppendUtf8(out, character);
  return out;
}

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point > kMaxCodePoint || IsSurrogate(code_point)) code_point = kReplacement;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    // For ç (U+00E7): 0xE7 >> 6 = 3 gives C3, and the low six bits, 0x27, give A7.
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

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // Exact for ASCII only; other text makes the string grow, by up to three bytes a unit.
  out.reserve(text.size());
  for (std::size_t index = 0; index < text.size();) {
    AppendUtf8(out, NextUtf16CodePoint(text.data(), text.size(), index));
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: no byte yields more than one unit, and a four-byte sequence yields two.
  out.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    EncodeUtf16(NextCodePoint(text, offset), [&out](char16_t unit) { out += unit; });
  }
  return out;
}

}  // namespace kavrelin::sys
