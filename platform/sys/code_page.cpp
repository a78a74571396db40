// UTF-8 <-> UTF-16, shared by both builds.
#include "platform/sys/code_page.h"

#include <cstdint>

namespace kavrelin::sys {
namespace {

// The Unicode replacement character, standing in for input that cannot be decoded.
constexpr char32_t kReplacement = 0xFFFD;

// The first byte's high bits tell the length, and each later byte carries six bits under the mark
// 0x80. U+20AC takes three bytes: E2 holds its top four bits, 82 the middle six and AC the last
// six.
void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// Decodes one code point at text[index], advancing index; bad input gives
// U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view text, size_t& index) {
  const auto lead = static_cast<uint8_t>(text[index++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code_point = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code_point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code_point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code_point = lead & 0x07u;
  } else {
    return kReplacement;
  }
  // A sequence cut off by the end of the text is not read past it; only its lead byte has been
  // consumed.
  if (index + static_cast<size_t>(extra) > text.size()) return kReplacement;
  for (int count = 0; count < extra; ++count) {
    const auto next = static_cast<uint8_t>(text[index]);
    if ((next & 0xC0) != 0x80) return kReplacement;
    code_point = (code_point << 6) | (next & 0x3Fu);
    ++index;
  }
  // Surrogates are UTF-16 halves, not characters, and nothing above U+10FFFF can be written as a
  // pair.
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return kReplacement;
  return code_point;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // A starting size only: one unit can need up to three bytes.
  out.reserve(text.size());
  for (size_t index = 0; index < text.size(); ++index) {
    char32_t unit = text[index];
    if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < text.size() && text[index + 1] >= 0xDC00 &&
        text[index + 1] <= 0xDFFF) {
      // Each half carries ten bits above 0x10000: D83D and DE00 give 0x10000 + 0xF400 + 0x200,
      // which is U+1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[index + 1]) - 0xDC00);
      // The low half is used up here; the loop's own step passes the high one.
      ++index;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A half without its partner has no UTF-8 form.
      unit = kReplacement;
    }
    AppendUtf8(out, unit);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, as no sequence gives more units than it has bytes.
  out.reserve(text.size());
  size_t index = 0;
  while (index < text.size()) {
    const char32_t code_point = DecodeUtf8(text, index);
    if (code_point >= 0x10000) {
      // The reverse split: U+1F600 less 0x10000 is 0xF600, whose top ten bits give D83D and low
      // ten DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code_point));
    }
  }
  return out;
}

}  // namespace kavrelin::sys
