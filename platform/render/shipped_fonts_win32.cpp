/*
 * Finds the folder of the module that holds this code and registers the DejaVu files lying there
 * with GDI. The work is done on the first call of EnsureShippedFonts, and the count is kept for
 * later calls.
 */
#include <windows.h>

#include <string>

#include "platform/render/shipped_fonts.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/sys/wide_text_win32.h"

namespace kavrelin::render {

std::wstring ShippedFontFolder() {
  HMODULE module = nullptr;
  // The address of this function picks out the module; its reference count is left alone, so no
  // FreeLibrary is due.
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ShippedFontFolder), &module);
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L"";
    // A name cut short returns the full buffer size, so a length equal to the size means another
    // try, with 260 characters growing to 520.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

namespace {

// Adds every DejaVu*.ttf of the folder for this process; the count added.
int AddPrivateFonts(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"DejaVu*.ttf").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int added = 0;
  do {
    // In a do-while loop, continue goes to the condition, so the search still moves on.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::wstring file = folder + found.cFileName;
    if (AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) > 0) {
      ++added;
    } else {
      sys::Diagnostic("font not loaded: " + sys::Narrow(file));
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return added;
}

}  // namespace

int EnsureShippedFonts() {
  // A plain flag, not a static object: nothing runs before the first call.
  static bool done = false;
  static int added = 0;
  if (done) return added;
  // Set before the work, so a search that finds nothing is not repeated.
  done = true;
  const std::wstring folder = ShippedFontFolder();
  added = folder.empty() ? 0 : AddPrivateFonts(folder);
  if (added == 0) {
    sys::Diagnostic("no DejaVu fonts beside the library in " + sys::Narrow(folder) +
                    "; text is measured and drawn with whatever the system substitutes");
  }
  return added;
}

}  // namespace kavrelin::render
