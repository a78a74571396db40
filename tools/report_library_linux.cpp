// The report library through dlopen.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tools/report_library.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kLibraryName = "libkavrelin.so";

// The folder of the running executable, found through /proc/self/exe, so it does not depend on the
// current folder or on how the program was called.
std::string ProgramFolder() {
  std::vector<char> buffer(PATH_MAX + 1, '\0');
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), PATH_MAX);
  if (length <= 0) return ".";
  std::string path(buffer.data(), static_cast<size_t>(length));
  return path.substr(0, path.find_last_of('/'));
}

// Owns the dlopen handle. The function pointers point into the library and are valid as long as
// this object lives.
class DlopenLibrary final : public ReportLibrary {
 public:
  explicit DlopenLibrary(void* handle) : handle_(handle) {
    connect_ = Resolve<ConnectFunction>("Connectrpr");
    run_ = Resolve<RunFunction>("raporla");
    close_ = Resolve<ConnectFunction>("Kapat");
  }
  ~DlopenLibrary() override { dlclose(handle_); }
  DlopenLibrary(const DlopenLibrary&) = delete;
  DlopenLibrary& operator=(const DlopenLibrary&) = delete;

  int32_t Connectrpr() override { return connect_(); }
  int32_t raporla(const char* kurumno, int32_t sqlid, int32_t itemid) override {
    return run_(kurumno, sqlid, itemid);
  }
  int32_t Kapat() override { return close_(); }

 private:
  using ConnectFunction = int32_t (*)();
  using RunFunction = int32_t (*)(const char*, int32_t, int32_t);

  template <typename Function>
  Function Resolve(const char* name) {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) {
      // Resolve runs in the constructor. When it throws, the destructor does not run, so the
      // handle is closed here.
      dlclose(handle_);
      throw LibraryLoadError(std::string("the library has no export ") + name);
    }
    return reinterpret_cast<Function>(symbol);
  }

  void* handle_;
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
    // Tried in this order. The last entry has no slash, which makes dlopen use the system's search
    // path.
    candidates = {folder + "/" + kLibraryName, folder + "/../boundary/" + kLibraryName,
                  kLibraryName};
  }
  std::string errors;
  for (const std::string& candidate : candidates) {
    // RTLD_NOW binds all functions at once, so an unresolved one fails here and not in the middle
    // of a report.
    if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      return std::make_unique<DlopenLibrary>(handle);
    }
    // dlerror describes the latest failure and then forgets it, so it is read before the next
    // attempt.
    errors += std::string("\n  ") + dlerror();
  }
  throw LibraryLoadError("cannot load the report library:" + errors);
}

}  // namespace kavrelin::tools
