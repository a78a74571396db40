// The report library through LoadLibraryW, as the membership host loads
// Kavrelin.dll. raporla is stdcall: the callee removes its 12 bytes.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/sys/code_page.h"
#include "tools/report_library.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kLibraryName = "Kavrelin.dll";
constexpr DWORD kMaxPath = 32768;

// Copies code unit by code unit. wchar_t is 16 bits wide on Windows, so a surrogate pair stays a
// pair.
std::wstring Wide(const std::string& text) {
  const std::u16string wide = sys::Utf8ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string ProgramFolder() {
  // GetModuleFileNameW counts in wide characters, not bytes, so the buffer and the size passed
  // with it use the same constant.
  std::vector<wchar_t> buffer(kMaxPath, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kMaxPath);
  std::u16string path(buffer.data(), buffer.data() + length);
  std::string utf8 = sys::Utf16ToUtf8(path);
  // Cuts at the last separator and drops it: "C:\app\kavrelin.exe" gives "C:\app". Callers add
  // their own backslash.
  return utf8.substr(0, utf8.find_last_of("\\/"));
}

// Owns the module handle from construction on. The three function pointers point into the module,
// so they are good only while this object lives; copying is deleted because two owners would free
// one handle twice.
class DllLibrary final : public ReportLibrary {
 public:
  explicit DllLibrary(HMODULE module) : module_(module) {
    // All three exports are looked up here, so an incomplete library fails at load and not in the
    // middle of a session.
    connect_ = Resolve<ConnectFunction>("Connectrpr");
    run_ = Resolve<RunFunction>("raporla");
    close_ = Resolve<ConnectFunction>("Kapat");
  }
  ~DllLibrary() override { FreeLibrary(module_); }
  DllLibrary(const DllLibrary&) = delete;
  DllLibrary& operator=(const DllLibrary&) = delete;

  int32_t Connectrpr() override { return connect_(); }
  int32_t raporla(const char* kurumno, int32_t sqlid, int32_t itemid) override {
    return run_(kurumno, sqlid, itemid);
  }
  int32_t Kapat() override { return close_(); }

 private:
  using ConnectFunction = int32_t(__attribute__((stdcall)) *)();
  using RunFunction = int32_t(__attribute__((stdcall)) *)(const char*, int32_t, int32_t);

  template <typename Function>
  Function Resolve(const char* name) {
    FARPROC symbol = GetProcAddress(module_, name);
    if (symbol == nullptr) {
      // Resolve runs only inside the constructor. A throw there means the destructor never runs,
      // so the module has to be released here.
      FreeLibrary(module_);
      throw LibraryLoadError(std::string("the library has no export ") + name);
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(symbol));
  }

  HMODULE module_;
  ConnectFunction connect_ = nullptr;
  RunFunction run_ = nullptr;
  ConnectFunction close_ = nullptr;
};

}  // namespace

std::unique_ptr<ReportLibrary> LoadReportLibrary(const std::string& path) {
  std::vector<std::string> candidates;
  if (!path.empty()) {
    candidates.push_back(path);
  } else {
    const std::string folder = ProgramFolder();
    candidates = {folder + "\\" + kLibraryName, folder + "\\..\\boundary\\" + kLibraryName};
  }
  std::string errors;
  for (const std::string& candidate : candidates) {
    if (HMODULE module = LoadLibraryW(Wide(candidate).c_str())) {
      // A library that loads but lacks an export throws from this constructor and ends the search;
      // the next candidate is tried only when LoadLibraryW itself fails.
      return std::make_unique<DllLibrary>(module);
    }
    errors += "\n  " + candidate + ": error " + std::to_string(GetLastError());
  }
  throw LibraryLoadError("cannot load the report library:" + errors);
}

}  // namespace kavrelin::tools
