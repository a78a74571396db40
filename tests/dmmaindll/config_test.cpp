// Configuration and logon against the demo store through the real SQLite
// ODBC driver, with the server name where an administrator puts it: a .reg
// file natively, the real registry under Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin {
namespace {

using testing::RegistryType;

class Logon : public ::testing::Test {
 protected:
  Logon() : registry_("SOFTWARE\\VELMORA\\APP") {}

  void SetUp() override {
#ifndef _WIN32
    // Keep the account settings of whoever runs the tests out of them.
    setenv("KAVRELIN_SETTINGS", (store_.Folder() + "/no-settings").c_str(), 1);
#endif
    auto toolkit = std::make_unique<ui::ScriptedToolkit>();
    toolkit_ = toolkit.get();
    ui::InstallToolkit(std::move(toolkit));
    store_.LoadDemo();
    dsn_ = store_.DataSourceName();
  }

  const std::vector<std::string>& Messages() const { return toolkit_->Messages(); }

  testing::SqliteStore store_;
  testing::RegistryWriter registry_;
  ui::ScriptedToolkit* toolkit_ = nullptr;
  std::string dsn_;
  Tdm_DLLRapor module_;
};

TEST_F(Logon, LogsOnAndReadsBothDefinitions) {
  registry_.Set("ServerName", RegistryType::String, dsn_);
  EXPECT_EQ(module_.Connectrpr(), 1);
  EXPECT_TRUE(module_.euOracleSession.Connected());
  EXPECT_EQ(module_.euOracleSession.LogonUsername(), "Rapor");
  EXPECT_EQ(module_.ServerName, dsn_);
  EXPECT_EQ(module_.DebugMode, "0");
  EXPECT_EQ(module_.AdresParametre, "A");
  EXPECT_TRUE(module_.OraFolder.Active());
  EXPECT_TRUE(module_.Ora_SqlListesi.Active());
  EXPECT_TRUE(module_.template_.Active());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Logon, DebugMessageOnlyForExactlyOne) {
  registry_.Set("ServerName", RegistryType::String, dsn_);
  store_.SetDefinition("DEBUG_MODE", "1");
  EXPECT_EQ(module_.Connectrpr(), 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Bağlantı Sağlandı.Db İsmi " + dsn_});
  module_.euOracleSession.LogOff();  // its open cursors would keep the store locked

  for (const char* value : {"01", " 1", "0"}) {
    store_.SetDefinition("DEBUG_MODE", value);
    Tdm_DLLRapor module;
    EXPECT_EQ(module.Connectrpr(), 1) << value;
  }
  store_.Execute("rapor", "DELETE FROM tanim WHERE TANIMID = 'DEBUG_MODE'");
  Tdm_DLLRapor without_row;
  EXPECT_EQ(without_row.Connectrpr(), 1);
  EXPECT_EQ(without_row.DebugMode, "");
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(Logon, ServerNameOfEachValueType) {
  // A DWORD gives its decimal text, a binary value its bytes: both name the
  // data source as they stand.
  testing::RegisterSqliteDataSource("42", store_.SchemaFile("rapor"));
  registry_.SetDword("ServerName", 42);
  EXPECT_EQ(module_.Connectrpr(), 1);
  EXPECT_EQ(module_.ServerName, "42");

  registry_.Set("ServerName", RegistryType::Binary, dsn_);
  Tdm_DLLRapor binary;
  EXPECT_EQ(binary.Connectrpr(), 1);
  EXPECT_EQ(binary.ServerName, dsn_);
  EXPECT_TRUE(Messages().empty());

  // An expandable string is used with its percent signs as they stand.
  registry_.Set("ServerName", RegistryType::ExpandString, "%KAVRELIN_DSN%");
  Tdm_DLLRapor expandable;
  EXPECT_EQ(expandable.Connectrpr(), 0);
  EXPECT_EQ(expandable.ServerName, "%KAVRELIN_DSN%");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Bağlantı Hatası"});
}

TEST_F(Logon, EmptyServerNameStillAttemptsTheLogon) {
  registry_.Set("ServerName", RegistryType::String, "");
  EXPECT_EQ(module_.Connectrpr(), 0);
  EXPECT_EQ(module_.ServerName, "");
  EXPECT_FALSE(module_.euOracleSession.Connected());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Bağlantı Hatası"});
}

TEST_F(Logon, UnreadableServerNameGivesZeroWithoutMessageOrLogon) {
  struct Case {
    const char* label;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"key missing", [&] { registry_.DeleteKey(); }},
      {"value missing", [&] { registry_.Set("OtherName", RegistryType::String, dsn_); }},
      {"multi-string",
       [&] { registry_.Set("ServerName", RegistryType::MultiString, dsn_ + "\nsecond"); }},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.label);
    registry_.DeleteKey();
    failure.arrange();
    Tdm_DLLRapor module;
    EXPECT_EQ(module.Connectrpr(), 0);
    EXPECT_EQ(module.ServerName, "");
    EXPECT_FALSE(module.euOracleSession.Connected());
    EXPECT_EQ(module.euOracleSession.LogonDatabase(), "");
  }
  EXPECT_TRUE(Messages().empty());
}

#ifndef _WIN32
// The log file is named before the registry is read, so a registry failure
// reaches it, with the time of each line.
TEST_F(Logon, ARegistryFailureReachesTheLogFile) {
  const std::string log = store_.Folder() + "/kavrelin.log";
  setenv("KAVRELIN_LOG_FILE", log.c_str(), 1);
  registry_.DeleteKey();
  Tdm_DLLRapor module;
  EXPECT_EQ(module.Connectrpr(), 0);
  unsetenv("KAVRELIN_LOG_FILE");
  sys::SetDiagnosticFile("");
  std::ifstream file(log);
  std::string line;
  ASSERT_TRUE(std::getline(file, line)) << "nothing in " << log;
  EXPECT_NE(line.find("Kavrelin: the server name could not be read"), std::string::npos) << line;
  // Where it was looked for: the key, the value and the file.
  EXPECT_NE(
      line.find("(HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP, value ServerName, in the "
                "registry file " +
                std::string(std::getenv("KAVRELIN_REGISTRY")) + ", named by KAVRELIN_REGISTRY)"),
      std::string::npos)
      << line;
  EXPECT_EQ(line.size() > 20 ? line.substr(10, 1) + line.substr(19, 2) : "", "TZ ") << line;
}

// A log file that cannot be written is said once, with the reason, where
// the lines themselves still go; a day of failed logons does not repeat it.
TEST_F(Logon, AnUnwritableLogFileIsSaidOnceWithItsReason) {
  const std::string log = store_.Folder() + "/a-folder.log";
  std::filesystem::create_directories(log);  // a folder: no user can open it as a file
  setenv("KAVRELIN_LOG_FILE", log.c_str(), 1);
  registry_.DeleteKey();
  ::testing::internal::CaptureStderr();
  for (int logon = 0; logon < 3; ++logon) EXPECT_EQ(Tdm_DLLRapor().Connectrpr(), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  unsetenv("KAVRELIN_LOG_FILE");
  sys::SetDiagnosticFile("");
  const std::string warning =
      "Kavrelin: the log file " + log + " cannot be written (Is a directory)";
  ASSERT_NE(said.find(warning), std::string::npos) << said;
  EXPECT_EQ(said.find(warning), said.rfind(warning)) << said;
  EXPECT_NE(said.rfind("the server name could not be read"),
            said.find("the server name could not be read"))
      << "every failure still reaches stderr\n"
      << said;
}
#endif

TEST_F(Logon, MissingStoreTableUndoesTheLogon) {
  registry_.Set("ServerName", RegistryType::String, dsn_);
  for (const char* table : {"tanim", "template"}) {
    SCOPED_TRACE(table);
    store_.Execute("rapor", std::string("ALTER TABLE ") + table + " RENAME TO " + table + "_gone");
    Tdm_DLLRapor module;
    EXPECT_EQ(module.Connectrpr(), 0);
    EXPECT_FALSE(module.euOracleSession.Connected());
    store_.Execute("rapor", std::string("ALTER TABLE ") + table + "_gone RENAME TO " + table);
  }
  // A template table whose TEMPLATE column is no text column fails the
  // after-logon open as well, although nothing reads its rows.
  store_.Execute("rapor", "DROP TABLE template; CREATE TABLE template (TEMPLATE NUMBER(9))");
  Tdm_DLLRapor numeric_template;
  EXPECT_EQ(numeric_template.Connectrpr(), 0);
  EXPECT_FALSE(numeric_template.euOracleSession.Connected());
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Bağlantı Hatası", "Bağlantı Hatası", "Bağlantı Hatası"}));
}

}  // namespace
}  // namespace kavrelin

namespace kavrelin {
namespace {

// The data sources show an open dataset to the engine: its fields, their
// kinds and sizes, and its rows.
TEST_F(Logon, DataSourcesShowTheDatasetsToTheEngine) {
  registry_.Set("ServerName", RegistryType::String, dsn_);
  ASSERT_EQ(module_.Connectrpr(), 1);
  EXPECT_EQ(module_.dts_adresler.FieldCount(), 0);  // closed: nothing to show yet
  module_.ora_adresler.SetVariable(0, "1002");
  module_.dts_adresler.Open();
  const DataSource& adresler = module_.dts_adresler;
  ASSERT_EQ(adresler.FieldCount(), 18);
  const struct {
    int index;
    const char* name;
    engine::ValueKind kind;
    int size;
  } expected[] = {{0, "ADRESNO", engine::ValueKind::Number, 0},
                  {4, "ADRESSATIRI1", engine::ValueKind::Text, 50},
                  {13, "OLUSTURMATARIHI", engine::ValueKind::DateTime, 0},
                  {17, "ADRTIPI", engine::ValueKind::Text, 50}};
  for (const auto& field : expected) {
    EXPECT_EQ(adresler.FieldName(field.index), field.name);
    EXPECT_EQ(adresler.FieldKind(field.index), field.kind);
    EXPECT_EQ(adresler.FieldSize(field.index), field.size);
  }
  module_.dts_adresler.First();
  ASSERT_FALSE(adresler.Eof());
  EXPECT_EQ(adresler.FieldText(4), "Kıbrıs Şehitleri Caddesi No: 41");
  EXPECT_TRUE(adresler.FieldIsNull(3));  // KISINO
  module_.dts_adresler.Next();
  EXPECT_TRUE(adresler.Eof());  // member 1002 has exactly one address

  module_.Oraitem1.SetVariable(0, "1");
  module_.Dts_item.Open();
  const int template_index = module_.Pip_item.FieldIndex("TEMPLATE");
  ASSERT_GE(template_index, 0);
  EXPECT_EQ(module_.Dts_item.FieldKind(template_index), engine::ValueKind::Memo);
}

}  // namespace
}  // namespace kavrelin
