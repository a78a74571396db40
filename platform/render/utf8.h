// Small UTF-8 helpers for the renderers and layout: walking code points and
// converting to UTF-16 at the Windows edge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrelin::render {

// Decodes the code point at text[offset] and advances offset past it. A
// malformed byte decodes as U+FFFD and advances by one, so loops always end.
char32_t NextCodePoint(std::string_view text, std::size_t& offset);
void AppendUtf8(std::string& out, char32_t code_point);
std::u16string ToUtf16(std::string_view text);

}  // namespace kavrelin::render
