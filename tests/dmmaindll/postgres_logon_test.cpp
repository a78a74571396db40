// Configuration, logon and one report run against a real PostgreSQL server
// through the real psqlODBC driver: real passwords and real access rights
// of the report account, through the library's own entry points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/lifecycle.h"
#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/support/postgres_server.h"
#include "tests/support/report_test_template.h"

namespace kavrelin {
namespace {

constexpr const char* kConnectionError = "Bağlantı Hatası";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class PostgresLogon : public ::testing::Test {
 protected:
  void SetUp() override {
    KAVRELIN_USE_POSTGRES(server_);
    store_ = std::make_unique<testing::PostgresStore>(*server_);
    folder_ = std::string(KAVRELIN_TEST_FOLDER) + "/" + store_->Database();
    std::filesystem::create_directories(folder_);
    std::ofstream registry(folder_ + "/registry.reg");
    registry << "Windows Registry Editor Version 5.00\r\n\r\n"
             << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\r\n"
             << "\"ServerName\"=\"" << store_->DataSourceName() << "\"\r\n";
    registry.close();
    setenv("KAVRELIN_REGISTRY", (folder_ + "/registry.reg").c_str(), 1);
    setenv("KAVRELIN_SETTINGS", (folder_ + "/no-settings").c_str(), 1);
    setenv("KAVRELIN_LOG_FILE", (folder_ + "/diagnostic.log").c_str(), 1);
    // The user name is the default "Rapor", which is the server's report role.
    unsetenv("KAVRELIN_REPORT_USER");
    setenv("KAVRELIN_REPORT_PASSWORD", server_->ReportPassword().c_str(), 1);
    InstallToolkit();
  }

  void TearDown() override {
    if (dm_DLLRapor != nullptr && dm_DLLRapor->euOracleSession.Connected()) Kapat();
    delete Form1;
    delete dm_DLLRapor;
    Form1 = nullptr;
    dm_DLLRapor = nullptr;
    ui::InstallToolkit(nullptr);
    for (const char* name : {"KAVRELIN_REGISTRY", "KAVRELIN_SETTINGS", "KAVRELIN_LOG_FILE",
                             "KAVRELIN_REPORT_USER", "KAVRELIN_REPORT_PASSWORD"}) {
      unsetenv(name);
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  ui::ScriptedToolkit& InstallToolkit() {
    auto toolkit = std::make_unique<ui::ScriptedToolkit>();
    toolkit_ = toolkit.get();
    ui::InstallToolkit(std::move(toolkit));
    return *toolkit_;
  }

  // A failed logon: 0, the fixed message, no session, and Kapat then answers
  // 1 and frees nothing (it frees only a logged-on pair).
  void ExpectFailedLogon() {
    EXPECT_EQ(Connectrpr(), 0);
    EXPECT_EQ(toolkit_->Messages(), std::vector<std::string>{kConnectionError});
    ASSERT_NE(dm_DLLRapor, nullptr);
    EXPECT_FALSE(dm_DLLRapor->euOracleSession.Connected());
    Tdm_DLLRapor* data_module = dm_DLLRapor;
    TForm1* dialog = Form1;
    EXPECT_EQ(Kapat(), 1);
    EXPECT_EQ(dm_DLLRapor, data_module);
    EXPECT_EQ(Form1, dialog);
  }

  std::string DiagnosticLog() const { return ReadFile(folder_ + "/diagnostic.log"); }

  testing::PostgresServer* server_ = nullptr;
  std::unique_ptr<testing::PostgresStore> store_;
  std::string folder_;
  ui::ScriptedToolkit* toolkit_ = nullptr;
};

TEST_F(PostgresLogon, LogsOnWithTheReportAccountAndKapatFreesThePair) {
  ASSERT_EQ(Connectrpr(), 1) << DiagnosticLog();
  EXPECT_TRUE(toolkit_->Messages().empty());
  EXPECT_EQ(dm_DLLRapor->euOracleSession.SessionDialect(), oracle::Dialect::PostgreSQL);
  EXPECT_EQ(dm_DLLRapor->euOracleSession.LogonUsername(), server_->ReportUser());
  EXPECT_EQ(dm_DLLRapor->DebugMode, "0");
  EXPECT_EQ(dm_DLLRapor->AdresParametre, "A");
  EXPECT_TRUE(dm_DLLRapor->OraFolder.Active());
  EXPECT_TRUE(dm_DLLRapor->Ora_SqlListesi.Active());
  EXPECT_TRUE(dm_DLLRapor->template_.Active());
  EXPECT_EQ(Kapat(), 1);
  EXPECT_EQ(dm_DLLRapor, nullptr);
  EXPECT_EQ(Form1, nullptr);
}

TEST_F(PostgresLogon, WrongPasswordShowsTheFixedMessageAndLogsNoPassword) {
  const std::string wrong = "Yanlış;" + server_->ReportPassword();
  setenv("KAVRELIN_REPORT_PASSWORD", wrong.c_str(), 1);
  ExpectFailedLogon();
  const std::string log = DiagnosticLog();
  EXPECT_NE(log.find("password authentication failed"), std::string::npos) << log;
  EXPECT_EQ(log.find(wrong), std::string::npos) << log;
  EXPECT_EQ(log.find(server_->ReportPassword()), std::string::npos) << log;
}

// The report account may log on but not read a table that the logon reads:
// the logon is undone as if the table were missing.
TEST_F(PostgresLogon, MissingAccessRightUndoesTheLogon) {
  for (const char* table : {"rapor.tanim", "rapor.template"}) {
    SCOPED_TRACE(table);
    store_->Execute(std::string("REVOKE SELECT ON ") + table + " FROM \"Rapor\";");
    InstallToolkit();
    ExpectFailedLogon();
    EXPECT_NE(DiagnosticLog().find("permission denied"), std::string::npos) << DiagnosticLog();
    store_->Execute(std::string("GRANT SELECT ON ") + table + " TO \"Rapor\";");
  }
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char character : text) {
    quoted += character;
    if (character == '\'') quoted += '\'';
  }
  return quoted + "'";
}

TEST_F(PostgresLogon, OneReportFromLogonToKapat) {
  store_->Execute(
      "UPDATE rapor.rb_item SET TEMPLATE = " + Quoted(test::kAddressesAndFieldsTemplate) + ";");
  ASSERT_EQ(Connectrpr(), 1) << DiagnosticLog();
  ui::ScriptedToolkit& toolkit = InstallToolkit();
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", 1, 1), 1);
  EXPECT_TRUE(toolkit.Messages().empty()) << toolkit.Messages().front() << DiagnosticLog();
  ASSERT_EQ(toolkit.Previews().size(), 1u) << DiagnosticLog();
  std::string text;
  for (const auto& page : toolkit.Previews().back().pages) text += page.PlainText();
  EXPECT_NE(text.find("Karadeniz Tekstil Sanayi ve Ticaret A.Ş."), std::string::npos) << text;
  for (const char* address : {"ADRES 70001", "ADRES 70002", "ADRES 70003", "ADRES 70004"}) {
    EXPECT_NE(text.find(address), std::string::npos) << address << "\n" << text;
  }
  EXPECT_EQ(Kapat(), 1);
  EXPECT_EQ(dm_DLLRapor, nullptr);
}

}  // namespace
}  // namespace kavrelin
