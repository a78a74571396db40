#include <windows.h>

#include <string>

#include "platform/sys/atomic_file_platform.h"
#include "platform/sys/wide_text_win32.h"

namespace kavrelin::sys {
namespace {

std::string Reason(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
  if (text != nullptr) LocalFree(text);
  // System messages end in a line break, which would split the caller's one-line error.
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' '))
    wide.pop_back();
  return wide.empty() ? "error " + std::to_string(code) : Narrow(wide);
}

// Closes the handle on every path.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return handle_; }
  bool Close() {
    const HANDLE handle = handle_;
    // Marks the handle as given up, so the destructor does not close it a second time.
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// WriteFile takes a 32-bit length, so larger content goes out in pieces: 2.5 GiB takes at least
// three calls.
constexpr DWORD kLargestWrite = 1u << 30;

}  // namespace

// owner_only: the folder's access list applies on Windows, where a file
// that holds a secret is protected by its content (DPAPI), not its mode.
std::string WriteNewFile(const std::string& path, std::string_view content, bool /*owner_only*/) {
  Handle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return Reason(GetLastError());
  while (!content.empty()) {
    DWORD written = 0;
    const DWORD chunk =
        content.size() > kLargestWrite ? kLargestWrite : static_cast<DWORD>(content.size());
    if (!WriteFile(file.Get(), content.data(), chunk, &written, nullptr) || written == 0)
      return Reason(GetLastError());
    // Advances by what was really written, which may be less than the piece asked for.
    content.remove_prefix(written);
  }
  return file.Close() ? "" : Reason(GetLastError());
}

std::string FlushAndRename(const std::string& temporary, const std::string& target) {
  {
    // FlushFileBuffers needs a handle with write access. The inner block ends the handle's life
    // before the move, because a file opened with no sharing cannot be renamed while it is open.
    Handle file(CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE || !FlushFileBuffers(file.Get()) || !file.Close())
      return Reason(GetLastError());
  }
  if (!MoveFileExW(Wide(temporary).c_str(), Wide(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Reason(GetLastError());
  return "";
}

// The plain Win32 path functions stop at MAX_PATH (260, the zero included;
// a folder at 248); a full path in the \\?\ form goes to 32767. It is taken
// as it stands (no "." or "..", no forward slashes), so the path is made
// full by GetFullPathNameW first, as the system does for the plain form.
std::string LongPathForm(const std::string& path) {
  const std::wstring wide = Wide(path);
  if (wide.size() < MAX_PATH - 12 || wide.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return Narrow(L"\\\\?\\UNC\\" + full.substr(2));
  return Narrow(L"\\\\?\\" + full);
}

}  // namespace kavrelin::sys
