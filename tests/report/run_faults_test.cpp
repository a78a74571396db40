// The database lost in the middle of a run, as a host that stays up all day
// meets it: the PostgreSQL server stopped while the address dialog is open,
// and the SQLite store's file overwritten with garbage at the same moment.
// The run ends on its general error with the cause in the diagnostic log,
// and once the database is back the next Connectrpr logs on again and
// reports run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary/lifecycle.h"
#include "dmmaindll/dm_dllrapor.h"
#include "platform/ui/toolkit_scripted.h"
#include "report/report_run.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/postgres_server.h"
#include "tests/support/report_test_template.h"
#include "tests/support/sql_script.h"
#include "tests/support/sqlite_store.h"
#include "tests/support/test_files.h"

namespace kavrelin {
namespace {

namespace script = ui::script;
namespace fs = std::filesystem;

constexpr const char* kThreeAddressMember = "1003";
constexpr int kSheetSql = 1;
constexpr int kFieldsItem = 2;

// What both stores share: the registry, the settings and the log in a folder
// of the test's own, and a run whose address dialog is where the database
// goes away.
class RunFaults : public ::testing::Test {
 protected:
  void TearDown() override {
    Kapat();
    ui::InstallToolkit(nullptr);
    for (const char* name :
         {"KAVRELIN_SETTINGS", "KAVRELIN_LOG_FILE", "KAVRELIN_REPORT_PASSWORD"}) {
      unsetenv(name);
    }
  }

  void Configure(const std::string& folder, const std::string& dsn) {
    folder_ = folder;
    fs::create_directories(folder_);
    registry_.Set("ServerName", testing::RegistryType::String, dsn);
    setenv("KAVRELIN_SETTINGS", (folder_ + "/no-settings").c_str(), 1);
    setenv("KAVRELIN_LOG_FILE", (folder_ + "/diagnostic.log").c_str(), 1);
    fs::remove(folder_ + "/diagnostic.log");
  }

  ui::ScriptedToolkit& InstallToolkit() {
    auto toolkit = std::make_unique<ui::ScriptedToolkit>();
    ui::ScriptedToolkit& scripted = *toolkit;
    ui::InstallToolkit(std::move(toolkit));
    return scripted;
  }

  // A run whose address dialog calls `lose` while it is open: the general
  // error, no preview, and the driver's reason in the log. The run stops
  // where it next reads, the addresses the person chose.
  void RunLosingTheDatabase(const std::function<void()>& lose, const std::string& cause) {
    InstallToolkit();
    ASSERT_EQ(Connectrpr(), 1) << DiagnosticLog();
    ui::ScriptedToolkit& toolkit = InstallToolkit();
    toolkit.OnShow = [&](ui::Form& form) {
      if (form.Name() == "frm_adressec") lose();
    };
    toolkit.AddShowing("frm_adressec", {script::Select({0}), script::Click("Tamam")});
    toolkit.AddShowing("Form1", {script::Click("Tamam")});
    EXPECT_EQ(RaporlaOnCheckedInstances(kThreeAddressMember, kSheetSql, kFieldsItem), 1);
    EXPECT_EQ(toolkit.Messages(), std::vector<std::string>{kRunErrorMessage});
    EXPECT_TRUE(toolkit.Previews().empty());
    const std::string log = DiagnosticLog();
    EXPECT_NE(log.find("report run (sqlid 1, item 2) failed at ora_adresler"), std::string::npos)
        << log;
    EXPECT_NE(log.find(cause), std::string::npos) << log;
  }

  // While the database is away: raporla answers with the general error and
  // Connectrpr with its own; neither crashes nor hangs.
  void ExpectNoServiceWhileAway() {
    ui::ScriptedToolkit& toolkit = InstallToolkit();
    EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, 1), 1);
    EXPECT_EQ(Connectrpr(), 0);
    EXPECT_EQ(toolkit.Messages(), (std::vector<std::string>{kRunErrorMessage, "Bağlantı Hatası"}));
  }

  // Once the database is back: the next Connectrpr logs on and a run prints.
  void ExpectServiceOnceBack() {
    InstallToolkit();
    ASSERT_EQ(Connectrpr(), 1) << DiagnosticLog();
    ui::ScriptedToolkit& toolkit = InstallToolkit();
    EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, 1), 1);
    EXPECT_TRUE(toolkit.Messages().empty()) << ::testing::PrintToString(toolkit.Messages());
    ASSERT_EQ(toolkit.Previews().size(), 1u) << DiagnosticLog();
    std::string text;
    for (const auto& page : toolkit.Previews().back().pages) text += page.PlainText();
    EXPECT_NE(text.find("Karadeniz Tekstil"), std::string::npos) << text;
    EXPECT_EQ(Kapat(), 1);
  }

  std::string DiagnosticLog() const {
    return testing::ReadFileOrEmpty(folder_ + "/diagnostic.log");
  }

  std::string folder_;
  testing::RegistryWriter registry_{"SOFTWARE\\VELMORA\\APP"};
};

TEST_F(RunFaults, PostgresStoppedMidRunThenBack) {
  testing::PostgresServer* server = nullptr;
  KAVRELIN_USE_POSTGRES(server);
  testing::PostgresStore store(*server);
  store.Execute("UPDATE rapor.rb_item SET TEMPLATE = " +
                testing::SqlLiteral(test::kAddressesAndFieldsTemplate) + ";");
  store.Execute("UPDATE rapor.tanim SET TANIMDEGERI = 'S' WHERE TANIMID = 'ADRES_PARAMETRE';");
  Configure(std::string(KAVRELIN_TEST_FOLDER) + "/" + store.Database(), store.DataSourceName());
  setenv("KAVRELIN_REPORT_PASSWORD", server->ReportPassword().c_str(), 1);

  bool halted = false;
  RunLosingTheDatabase(
      [&] {
        server->Halt();
        halted = true;
      },
      "terminating connection");
  ASSERT_TRUE(halted);
  ExpectNoServiceWhileAway();
  server->Resume();
  ExpectServiceOnceBack();
}

TEST_F(RunFaults, SqliteStoreFileOverwrittenMidRunThenRestored) {
  testing::SqliteStore store("run-faults-sqlite");
  store.LoadDemo();
  store.SetTemplate(test::kAddressesAndFieldsTemplate);
  store.SetDefinition("ADRES_PARAMETRE", "S");
  Configure(store.Folder() + "/host", store.DataSourceName());

  const std::string file = store.SchemaFile("adr");
  const std::string saved = file + ".saved";
  fs::copy_file(file, saved, fs::copy_options::overwrite_existing);
  // Overwritten in place, as a failing disk or a careless copy does: the
  // session's open file now reads as garbage.
  const auto overwrite = [&] {
    const auto size = fs::file_size(file);
    std::ofstream garbage(file, std::ios::binary | std::ios::in | std::ios::out);
    for (std::uintmax_t at = 0; at < size; ++at) garbage.put(static_cast<char>((at * 131) % 251));
  };
  // No read transaction of the session spans the dialog, so SQLite reads
  // the file's header again and finds it is no database any more.
  RunLosingTheDatabase(overwrite, "file is not a database");
  ExpectNoServiceWhileAway();
  fs::copy_file(saved, file, fs::copy_options::overwrite_existing);
  ExpectServiceOnceBack();
}

}  // namespace
}  // namespace kavrelin
