// The one UTF-8 codec of the library: walking code points, encoding them, and
// converting to and from UTF-16 at the Windows edge. Inside, text is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrelin::sys {

// Decodes the code point at text[offset] and advances offset past it. A
// malformed byte decodes as U+FFFD and advances by one, so loops always end
// and a cut at a code point boundary never splits a valid sequence. A
// well-formed sequence that encodes a surrogate or a value above U+10FFFF is
// consumed whole and decodes as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& offset);
// Appends code_point as UTF-8; surrogates and values above U+10FFFF are
// written as U+FFFD.
void AppendUtf8(std::string& out, char32_t code_point);

// UTF-16 (host byte order code units) to UTF-8 and back. Unpaired
// surrogates and invalid UTF-8 become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace kavrelin::sys
