// Text conversions at the platform's edges. Inside, text is UTF-8; Win32
// speaks UTF-16, and the host's narrow text and the registry's binary
// values read as text are in the system's single-byte code page (on Windows
// the active ANSI code page, elsewhere Windows-1254, the code page of the
// Turkish installations this library serves). The UTF-16 conversions are
// the codec's, in utf8.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/utf8.h"

namespace kavrelin::sys {

// Single-byte system code page to UTF-8, one character per byte.
std::string SystemCodePageToUtf8(std::string_view bytes);

}  // namespace kavrelin::sys
