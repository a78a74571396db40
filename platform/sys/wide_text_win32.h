// The wide strings of the Win32 W functions, from and to the UTF-8 used
// inside, through the codec of utf8.h. Windows build only: there wchar_t is a
// UTF-16 code unit.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/utf8.h"

namespace kavrelin::sys {

inline std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf8ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string Narrow(std::wstring_view text) {
  return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace kavrelin::sys
