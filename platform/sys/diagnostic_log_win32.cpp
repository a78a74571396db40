#include <windows.h>

#include <string>

#include "platform/sys/code_page.h"
#include "platform/sys/diagnostic_log_platform.h"

namespace kavrelin::sys {

void WriteDiagnosticToPlatform(const std::string& line) {
  const std::u16string wide = Utf8ToUtf16(line + "\n");
  OutputDebugStringW(reinterpret_cast<const wchar_t*>(wide.c_str()));
}

std::ofstream OpenDiagnosticFile(const std::string& path) {
  // The path may hold characters outside the ANSI code page: open it by its
  // wide name (a libstdc++ extension on mingw).
  const std::u16string wide = Utf8ToUtf16(path);
  return std::ofstream(reinterpret_cast<const wchar_t*>(wide.c_str()), std::ios::app);
}

}  // namespace kavrelin::sys
