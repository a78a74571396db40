// The report library's three host exports, resolved in a loaded module. The
// function types come from the library's own interface, so the calling
// convention (stdcall on 32-bit Windows) is the one it exports with.
#include "tools/host/report_library.h"

#include "boundary/exports.h"
#include "tools/host/report_library_module.h"

namespace kavrelin::tools {
namespace {

class LoadedLibrary final : public ReportLibrary {
 public:
  explicit LoadedLibrary(std::unique_ptr<LibraryModule> module) : module_(std::move(module)) {
    connect_ = Resolve<ConnectFunction>("Connectrpr");
    run_ = Resolve<RunFunction>("raporla");
    close_ = Resolve<CloseFunction>("Kapat");
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  int32_t Connectrpr() override { return connect_(); }
  int32_t raporla(const char* kurumno, int32_t sqlid, int32_t itemid) override {
    return run_(kurumno, sqlid, itemid);
  }
  int32_t Kapat() override { return close_(); }

 private:
  using ConnectFunction = decltype(&::Connectrpr);
  using RunFunction = decltype(&::raporla);
  using CloseFunction = decltype(&::Kapat);

  // A missing export throws; the module, already a member, is unloaded.
  template <typename Function>
  Function Resolve(const char* name) {
    void* symbol = module_->Export(name);
    if (symbol == nullptr) {
      throw LibraryLoadError(std::string("the library has no export ") + name);
    }
    return reinterpret_cast<Function>(symbol);
  }

  std::unique_ptr<LibraryModule> module_;
  ConnectFunction connect_ = nullptr;
  RunFunction run_ = nullptr;
  CloseFunction close_ = nullptr;
};

}  // namespace

std::unique_ptr<ReportLibrary> LoadReportLibrary(const std::string& path) {
  const std::vector<std::string> candidates =
      path.empty() ? DefaultLibraryPaths() : std::vector<std::string>{path};
  std::string errors;
  for (const std::string& candidate : candidates) {
    std::string error;
    if (std::unique_ptr<LibraryModule> module = OpenLibraryModule(candidate, error)) {
      return std::make_unique<LoadedLibrary>(std::move(module));
    }
    errors += "\n  " + error;
  }
  throw LibraryLoadError("cannot load the report library:" + errors);
}

}  // namespace kavrelin::tools
