// The store folder form of the template store (Linux): the data module logs
// on through a private ODBC configuration made for this process in a
// temporary folder, and templates are written with the sqlite3 library.
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/sys/temporary_folder.h"
#include "tools/store/store_database.h"
#include "tools/template/template_store.h"

namespace kavrelin::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr const char* kCheckDsn = "KavrelinTemplateCheck";

class StoreFolder final : public TemplateStore {
 public:
  explicit StoreFolder(fs::path folder) : folder_(std::move(folder)) {
    if (!fs::exists(folder_ / "rapor.db"))
      throw StoreError(folder_.string() + " holds no store (no rapor.db)");
  }

  void LogOn(Tdm_DLLRapor& module) override {
    // The check reads the store through the same driver and data module as
    // the library does.
    odbc_ = std::make_unique<sys::TemporaryFolder>("template");
    const fs::path& ini = odbc_->Path();
    std::ofstream(ini / "odbcinst.ini") << "[SQLite3]\nDriver=" << kDriver << "\n";
    std::ofstream(ini / "odbc.ini")
        << "[" << kCheckDsn
        << "]\nDriver=SQLite3\nDatabase=" << fs::absolute(folder_ / "rapor.db").string()
        << "\nStepAPI=1\n";
    setenv("ODBCSYSINI", ini.c_str(), 1);
    setenv("ODBCINI", (ini / "odbc.ini").c_str(), 1);
    module.euOracleSession.SetLogonUsername("Rapor");
    module.euOracleSession.SetLogonDatabase(kCheckDsn);
    UseLibraryQueryTimeLimit(module);
    module.euOracleSession.LogOn();
  }

  void WriteTemplate(int item_id, const std::string& text) override {
    CheckTextTemplate(text);
    StoreDatabase((folder_ / "rapor.db").string(), false).WriteTemplate(item_id, text);
  }

  std::string Name() const override { return "store " + folder_.string(); }

 private:
  fs::path folder_;
  std::unique_ptr<sys::TemporaryFolder> odbc_;
};

}  // namespace

std::unique_ptr<TemplateStore> OpenStoreFolder(const std::string& folder) {
  return std::make_unique<StoreFolder>(folder);
}

}  // namespace kavrelin::tools
