// The one UTF-8 codec of the library: walking code points, encoding them, and
// converting to and from UTF-16 at the Windows edge. Inside, text is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrelin::sys {

// Decodes the code point at text[offset] and advances offset past it. A
// malformed byte decodes as U+FFFD and advances by one, so loops always end
// and a cut at a code point boundary never splits a valid sequence.
// Malformed: a stray continuation byte, a lead byte that starts no sequence
// (C0, C1, F5 to FF), a sequence cut short, and an overlong form (C0 AF is
// not "/", C0 80 not NUL, E0 80 AF not "/"): each of those bytes is one
// U+FFFD. A well-formed sequence that encodes a surrogate or a value above
// U+10FFFF is consumed whole and decodes as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& offset);
// Appends code_point as UTF-8; surrogates and values above U+10FFFF are
// written as U+FFFD.
void AppendUtf8(std::string& out, char32_t code_point);

// True when every byte of `text` belongs to a well-formed sequence (no
// overlong form, surrogate, value above U+10FFFF or cut sequence).
bool IsValidUtf8(std::string_view text);

// A character, for every count and cut of the library (field sizes, edit
// lengths): what NextCodePoint decodes in one step.
std::size_t CharacterCount(std::string_view text);
// The first `count` characters of `text` (all of it when it is shorter).
std::string_view FirstCharacters(std::string_view text, std::size_t count);

// The characters of `text`, one per NextCodePoint step (what edits work on),
// and back.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// Writes code_point as UTF-16 through `push`, which takes one char16_t
// unit at a time (for buffers of another 16-bit unit type, such as ODBC's
// SQLWCHAR). Surrogates and values above U+10FFFF are written as U+FFFD.
template <typename Push>
void EncodeUtf16(char32_t code_point, Push&& push) {
  constexpr char32_t kFirstAstral = 0x10000;
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) code_point = 0xFFFD;
  if (code_point >= kFirstAstral) {
    code_point -= kFirstAstral;
    push(static_cast<char16_t>(0xD800 + (code_point >> 10)));
    push(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
  } else {
    push(static_cast<char16_t>(code_point));
  }
}

// Decodes the code point of UTF-16 units (any 16-bit unit type) at
// text[index] and advances index past it; an unpaired surrogate is U+FFFD.
template <typename Unit>
char32_t NextUtf16CodePoint(const Unit* text, std::size_t length, std::size_t& index) {
  const char32_t unit = static_cast<char16_t>(text[index++]);
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit <= 0xDBFF && index < length) {
    const char32_t low = static_cast<char16_t>(text[index]);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      ++index;
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return 0xFFFD;
}

// UTF-16 (host byte order code units) to UTF-8 and back. Unpaired
// surrogates and invalid UTF-8 become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace kavrelin::sys
