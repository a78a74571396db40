// The report library's module through LoadLibraryW, as the membership host
// loads Kavrelin.dll.
#include <windows.h>

#include "platform/sys/wide_text_win32.h"
#include "tools/host/report_library_module.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kLibraryName = "Kavrelin.dll";
constexpr DWORD kMaxPath = 32768;

using sys::Wide;

class DllModule final : public LibraryModule {
 public:
  explicit DllModule(HMODULE module) : module_(module) {}
  // Ends the use of every address Export has returned, so the module must outlive the function
  // pointers taken from it.
  ~DllModule() override { FreeLibrary(module_); }
  DllModule(const DllModule&) = delete;
  DllModule& operator=(const DllModule&) = delete;

  void* Export(const char* name) override {
    // GetProcAddress gives a null pointer for a name the DLL does not export, which is the nullptr
    // that the interface promises.
    return reinterpret_cast<void*>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

}  // namespace

std::string ProgramFolder() {
  std::vector<wchar_t> buffer(kMaxPath, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kMaxPath);
  // wchar_t is a 16-bit unit on Windows, so the units are copied one for one into the UTF-16
  // string that the conversion takes.
  std::u16string path(buffer.data(), buffer.data() + length);
  std::string utf8 = sys::Utf16ToUtf8(path);
  // Cuts before the last separator of either kind, so "C:\tools\kavrelin.exe" gives "C:\tools".
  return utf8.substr(0, utf8.find_last_of("\\/"));
}

std::unique_ptr<LibraryModule> OpenLibraryModule(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryW(Wide(path).c_str());
  if (module == nullptr) {
    error = path + ": error " + std::to_string(GetLastError());
    return nullptr;
  }
  return std::make_unique<DllModule>(module);
}

std::vector<std::string> DefaultLibraryPaths() {
  const std::string folder = ProgramFolder();
  // Both entries carry a folder; unlike on Linux, no bare name is tried at the end.
  return {folder + "\\" + kLibraryName, folder + "\\..\\boundary\\" + kLibraryName};
}

}  // namespace kavrelin::tools
