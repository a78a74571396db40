/*
 * Lists the ".db" files of a folder through the Win32 search functions. The folder path is first
 * turned into a wide Windows path, then into a search pattern, and the names found are converted
 * back to narrow text and sorted.
 */
#include <algorithm>
#include <string>

#include "platform/oracle/odbc_api.h"
#include "platform/oracle/odbc_text.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/store_folder.h"

namespace kavrelin::oracle {
namespace {

// Wine exports this from kernel32; Windows does not, and there the driver
// gives Windows paths in the first place.
using WineDosFileName = WCHAR*(CDECL*)(const char*);

std::wstring ToWindowsPath(const std::string& folder) {
  if (!folder.empty() && folder[0] == '/') {
    // Looked up at run time, since linking to it would keep the program from loading where
    // kernel32 lacks it.
    auto convert = reinterpret_cast<WineDosFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (convert != nullptr) {
      WCHAR* dos = convert(folder.c_str());
      if (dos != nullptr) {
        std::wstring path(dos);
        // The returned string is on the process heap and belongs to the caller, so it is copied
        // before it is freed.
        HeapFree(GetProcessHeap(), 0, dos);
        return path;
      }
    }
  }
  WideText wide = ToWide(folder);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace

std::vector<std::string> ListStoreFiles(const std::string& folder) {
  std::wstring pattern = ToWindowsPath(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L"*.db";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  std::vector<std::string> names;
  if (search == INVALID_HANDLE_VALUE) {
    // An existing folder without a match is an empty list; a missing folder gives another error
    // code and throws.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    throw OracleError("Cannot read the store folder " + folder);
  }
  do {
    // In a do-while, continue still evaluates the condition, so the search moves on to the next
    // file.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    std::wstring name(found.cFileName);
    // "*.db" also matches longer extensions through 8.3 names; keep exact ones.
    if (name.size() < 3 || name.compare(name.size() - 3, 3, L".db") != 0) continue;
    names.push_back(FromWide(reinterpret_cast<const SQLWCHAR*>(name.c_str()), name.size()));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kavrelin::oracle
