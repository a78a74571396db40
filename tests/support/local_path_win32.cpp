/*
 * Asks Wine for the DOS name of a Unix path, throwing when there is none, and reads variables from
 * the C runtime's environment.
 */
#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/local_path.h"

namespace kavrelin::testing {
namespace {

using WineDosFileName = WCHAR*(CDECL*)(const char*);

}  // namespace

std::filesystem::path LocalPath(const std::string& unix_path) {
  // Looked up at run time because only Wine's kernel32 exports it. Plain Windows gives null here.
  auto convert = reinterpret_cast<WineDosFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (convert == nullptr) throw std::runtime_error("The ODBC test fixtures need Wine");
  WCHAR* dos = convert(unix_path.c_str());
  if (dos == nullptr) throw std::runtime_error("Wine cannot name " + unix_path);
  std::filesystem::path path{std::wstring(dos)};
  // Wine allocates the name on the process heap and leaves freeing it to the caller.
  HeapFree(GetProcessHeap(), 0, dos);
  return path;
}

std::string UnixEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace kavrelin::testing
