// The report library's module through dlopen.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "tools/host/report_library_module.h"

namespace kavrelin::tools {
namespace {

// The library's soname: the interface this program was built against.
constexpr const char* kLibraryName = KAVRELIN_LIBRARY_SONAME;

class DlopenModule final : public LibraryModule {
 public:
  explicit DlopenModule(void* handle) : handle_(handle) {}
  // Addresses handed out by Export are dead after this, so whoever keeps them must keep the module
  // as well.
  ~DlopenModule() override { dlclose(handle_); }
  DlopenModule(const DlopenModule&) = delete;
  DlopenModule& operator=(const DlopenModule&) = delete;

  void* Export(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::string ProgramFolder() {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  // Without a readable link the current folder stands in, and the default paths become relative to
  // it.
  if (length <= 0) return ".";
  // readlink writes no terminating zero, so the string is built from the returned length.
  std::string path(buffer.data(), static_cast<size_t>(length));
  return path.substr(0, path.find_last_of('/'));
}

std::unique_ptr<LibraryModule> OpenLibraryModule(const std::string& path, std::string& error) {
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a report;
  // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = dlerror();
    return nullptr;
  }
  return std::make_unique<DlopenModule>(handle);
}

std::vector<std::string> DefaultLibraryPaths() {
  const std::string folder = ProgramFolder();
  // The last entry has no slash, which is what makes dlopen go through the system's search path.
  return {folder + "/" + kLibraryName,
          folder + "/" KAVRELIN_LIBRARY_FROM_PROGRAM "/" + kLibraryName,
          folder + "/../boundary/" + kLibraryName, kLibraryName};
}

}  // namespace kavrelin::tools
