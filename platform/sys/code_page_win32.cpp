// The system code page on Windows: the active ANSI code page.
#include <windows.h>

#include "platform/sys/code_page.h"

namespace kavrelin::sys {

std::string SystemCodePageToUtf8(std::string_view bytes) {
  // MultiByteToWideChar treats a zero length as an error, so empty text returns early.
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  // With no output buffer the call only reports the units needed; the second call fills a buffer
  // of that size.
  const int wide_length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  std::u16string wide(static_cast<size_t>(wide_length), u'\0');
  // wchar_t is 16 bits wide on Windows, so the char16_t buffer can be passed as one.
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(wide.data()),
                      wide_length);
  return Utf16ToUtf8(wide);
}

}  // namespace kavrelin::sys
