// Text conversions at the platform's edges. Inside, text is UTF-8; Win32
// speaks UTF-16, and the registry's narrow text is the system's single-byte
// code page (on Windows the active ANSI code page, elsewhere Windows-1254,
// the code page of the Turkish installations this library serves).
#pragma once

#include <string>
#include <string_view>

namespace kavrelin::sys {

// UTF-16 (host byte order code units) to UTF-8 and back. Unpaired
// surrogates and invalid UTF-8 become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Single-byte system code page to UTF-8, one character per byte.
std::string SystemCodePageToUtf8(std::string_view bytes);
// UTF-8 through the single-byte system code page and back: characters the
// code page cannot hold become '?', as the narrow Win32 functions give them.
std::string NarrowThroughSystemCodePage(std::string_view text);

}  // namespace kavrelin::sys
