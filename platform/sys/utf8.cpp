#include "platform/sys/utf8.h"

namespace kavrelin::sys {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kFirstAstral = 0x10000;
constexpr char16_t kHighSurrogate = 0xD800;
constexpr char16_t kLowSurrogate = 0xDC00;
constexpr char16_t kLastSurrogate = 0xDFFF;

bool IsSurrogate(char32_t unit) { return unit >= kHighSurrogate && unit <= kLastSurrogate; }
bool IsHighSurrogate(char32_t unit) { return unit >= kHighSurrogate && unit < kLowSurrogate; }
bool IsLowSurrogate(char32_t unit) { return unit >= kLowSurrogate && unit <= kLastSurrogate; }

unsigned char Byte(std::string_view text, std::size_t index) {
  return static_cast<unsigned char>(text[index]);
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& offset) {
  const unsigned char lead = Byte(text, offset);
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead < 0x80) {
    ++offset;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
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
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  offset += length;
  if (code_point > kMaxCodePoint || IsSurrogate(code_point)) return kReplacement;
  return code_point;
}

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point > kMaxCodePoint || IsSurrogate(code_point)) code_point = kReplacement;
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

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    char32_t unit = text[index];
    if (IsHighSurrogate(unit) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) {
      unit = kFirstAstral + ((unit - kHighSurrogate) << 10) +
             (static_cast<char32_t>(text[index + 1]) - kLowSurrogate);
      ++index;
    }
    AppendUtf8(out, unit);  // an unpaired surrogate is written as U+FFFD
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t offset = 0;
  while (offset < text.size()) {
    const char32_t code_point = NextCodePoint(text, offset);
    if (code_point >= kFirstAstral) {
      out += static_cast<char16_t>(kHighSurrogate + ((code_point - kFirstAstral) >> 10));
      out += static_cast<char16_t>(kLowSurrogate + ((code_point - kFirstAstral) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code_point);
    }
  }
  return out;
}

}  // namespace kavrelin::sys
