// Configuration, logon and one report run against a real PostgreSQL server
// through the real psqlODBC driver: real passwords and real access rights
// of the report account, through the library's own entry points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boundary/lifecycle.h"
#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/oracle/odbc_connection.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/postgres_server.h"
#include "tests/support/report_test_template.h"
#include "tests/support/sql_script.h"
#include "tests/support/test_files.h"

namespace kavrelin {
namespace {

constexpr const char* kConnectionError = "Bağlantı Hatası";

class PostgresLogon : public ::testing::Test {
 protected:
  void SetUp() override {
    KAVRELIN_USE_POSTGRES(server_);
    store_ = std::make_unique<testing::PostgresStore>(*server_);
    registry_.Set("ServerName", testing::RegistryType::String, store_->DataSourceName());
    setenv("KAVRELIN_SETTINGS", (folder_ / "no-settings").c_str(), 1);
    setenv("KAVRELIN_LOG_FILE", (folder_ / "diagnostic.log").c_str(), 1);
    // The user name is the default "Rapor", which is the server's report role.
    unsetenv("KAVRELIN_REPORT_USER");
    setenv("KAVRELIN_REPORT_PASSWORD", server_->ReportPassword().c_str(), 1);
    InstallToolkit();
  }

  void TearDown() override {
    if (dm_DLLRapor() != nullptr && dm_DLLRapor()->euOracleSession.Connected()) Kapat();
    LibraryInstances::Get().Free();
    ui::InstallToolkit(nullptr);
    for (const char* name : {"KAVRELIN_SETTINGS", "KAVRELIN_LOG_FILE", "KAVRELIN_REPORT_USER",
                             "KAVRELIN_REPORT_PASSWORD"}) {
      unsetenv(name);
    }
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
    ASSERT_NE(dm_DLLRapor(), nullptr);
    EXPECT_FALSE(dm_DLLRapor()->euOracleSession.Connected());
    Tdm_DLLRapor* data_module = dm_DLLRapor();
    TForm1* dialog = Form1();
    EXPECT_EQ(Kapat(), 1);
    EXPECT_EQ(dm_DLLRapor(), data_module);
    EXPECT_EQ(Form1(), dialog);
  }

  std::string DiagnosticLog() const { return folder_.Read("diagnostic.log"); }

  testing::PostgresServer* server_ = nullptr;
  std::unique_ptr<testing::PostgresStore> store_;
  testing::TestFolder folder_{KAVRELIN_TEST_FOLDER};
  testing::RegistryWriter registry_{"SOFTWARE\\VELMORA\\APP"};
  ui::ScriptedToolkit* toolkit_ = nullptr;
};

TEST_F(PostgresLogon, LogsOnWithTheReportAccountAndKapatFreesThePair) {
  ASSERT_EQ(Connectrpr(), 1) << DiagnosticLog();
  EXPECT_TRUE(toolkit_->Messages().empty());
  EXPECT_EQ(dm_DLLRapor()->euOracleSession.SessionDialect(), oracle::Dialect::PostgreSQL);
  EXPECT_EQ(dm_DLLRapor()->euOracleSession.LogonUsername(), server_->ReportUser());
  EXPECT_EQ(dm_DLLRapor()->DebugMode, "0");
  EXPECT_EQ(dm_DLLRapor()->AdresParametre, "A");
  EXPECT_TRUE(dm_DLLRapor()->OraFolder.Active());
  EXPECT_TRUE(dm_DLLRapor()->Ora_SqlListesi.Active());
  EXPECT_TRUE(dm_DLLRapor()->template_.Active());
  EXPECT_EQ(Kapat(), 1);
  EXPECT_EQ(dm_DLLRapor(), nullptr);
  EXPECT_EQ(Form1(), nullptr);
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

TEST_F(PostgresLogon, OneReportFromLogonToKapat) {
  store_->Execute("UPDATE rapor.rb_item SET TEMPLATE = " +
                  testing::SqlLiteral(test::kAddressesAndFieldsTemplate) + ";");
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
  EXPECT_EQ(dm_DLLRapor(), nullptr);
}

// The store's shared pictures through the report account: the key is
// bound, so it matches exactly (case included) and a key that reads like
// SQL is only a key the store does not hold; the bytea comes back as the
// file's bytes.
TEST_F(PostgresLogon, StoredPicturesAreReadByTheirKeyOnly) {
  ASSERT_EQ(Connectrpr(), 1) << DiagnosticLog();
  StoredImages& pictures = dm_DLLRapor()->stored_images;
  const std::string logo =
      testing::ReadFileOrEmpty(std::string(KAVRELIN_STORE_DIR) + "/images/oda-logo.png");
  ASSERT_FALSE(logo.empty());
  EXPECT_EQ(pictures.StoredImage("ODA_LOGO"), logo);
  for (const char* key : {"oda_logo", "ODA_LOGO ", "x' OR '1'='1", "ODA_LOGO'; --", ""})
    EXPECT_EQ(pictures.StoredImage(key), std::nullopt) << key;
  const std::vector<StoredImageRow> rows = pictures.List();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, "ODA_LOGO");
  EXPECT_EQ(rows[0].description, "store/images/oda-logo.png");
  EXPECT_EQ(rows[0].file, logo);
  EXPECT_EQ(Kapat(), 1);
}

// The member list of the authors' guide (stored query 3, item 5) on the
// server: each listed member's own addresses through the address dataset
// bound again per row, and an exact total of the partners' capital.
TEST_F(PostgresLogon, AMemberListWithLinkedAddressesAndATotal) {
  store_->Execute(
      "UPDATE rapor.rb_item SET TEMPLATE = " + testing::SqlLiteral(R"({"kavrelin_template": 1,
   "detail": {"height_um": 4000, "components": [
     {"kind": "field", "pipeline": "Pip_Rapor", "field": "KURUMNO", "width_um": 20000, "height_um": 4000},
     {"kind": "subreport", "pipeline": "adresler", "top_um": 4000,
      "links": [{"master": "KURUMNO", "detail": "KURUMNO"}],
      "detail": {"height_um": 4000, "components": [
        {"kind": "memo", "text": "ADRES {adresler.ADRESNO}", "width_um": 80000, "height_um": 4000}]}}]},
   "summary": {"height_um": 4000, "components": [
     {"kind": "aggregate", "function": "sum", "pipeline": "Pip_Rapor", "field": "SERMAYE",
      "display_format": "#.##0,00", "width_um": 80000, "height_um": 4000}]}})") +
      " WHERE ITEM_ID = 5;");
  ASSERT_EQ(Connectrpr(), 1) << DiagnosticLog();
  ui::ScriptedToolkit& toolkit = InstallToolkit();
  EXPECT_EQ(RaporlaOnCheckedInstances("1002", 3, 5), 1);
  ASSERT_EQ(toolkit.Previews().size(), 1u) << DiagnosticLog();
  std::string text;
  for (const auto& page : toolkit.Previews().back().pages) text += page.PlainText();
  // By region (Merkez Bölge: 1002, 1004; Organize Sanayi Bölgesi: 1003).
  EXPECT_EQ(text,
            "1002\nADRES 70010\n1004\n1003\nADRES 70020\nADRES 70021\nADRES 70022\n"
            "2.250.000,00\n");
  EXPECT_EQ(dm_DLLRapor()->ora_adresler.VariableText(0).value_or(""), "1002");
  EXPECT_EQ(Kapat(), 1);
}

// A host that stays logged on all day, watched from a second connection as
// an administrator would: between its reports (and right after its logon)
// the report session is idle with no transaction, no snapshot and no lock,
// so DDL on a table the reports read does not wait for it; and with the
// report role at repeatable read (one snapshot per transaction, as Oracle's
// read-only transactions have) the next report prints a change committed
// after the first. After Kapat the session is gone.
class PostgresHostDay : public PostgresLogon {
 protected:
  void SetUp() override {
    PostgresLogon::SetUp();
    if (IsSkipped()) return;
    store_->Execute("UPDATE rapor.rb_item SET TEMPLATE = " +
                    testing::SqlLiteral(test::kAddressesAndFieldsTemplate) + ";");
    store_->Execute("ALTER ROLE \"Rapor\" IN DATABASE \"" + store_->Database() +
                    "\" SET default_transaction_isolation = 'repeatable read';");
    observer_ = oracle::OdbcConnection::Connect(store_->DataSourceName(), server_->ReportUser(),
                                                server_->ReportPassword(),
                                                oracle::OdbcConnection::Access::ReadWrite);
  }

  // The host's session as pg_stat_activity and pg_locks show it.
  std::string HostSession() {
    const auto rows = observer_->Run(
        "select a.state || ', xmin ' || coalesce(a.backend_xmin::text, '-') || ', transaction ' "
        "|| case when a.xact_start is null then 'none' else 'open' end || ', locks ' || "
        "(select count(*) from pg_catalog.pg_locks l where l.pid = a.pid) "
        "from pg_catalog.pg_stat_activity a where a.usename = current_user "
        "and a.datname = current_database() and a.pid <> pg_backend_pid()");
    observer_->Rollback();
    if (rows.empty()) return "(no session)";
    return rows.size() == 1 ? rows[0][0] : "(several sessions)";
  }

  // A report of item 2, whose fields dialog opens the on-demand parameters.
  std::string Report(const std::string& member) {
    ui::ScriptedToolkit& toolkit = InstallToolkit();
    toolkit.AddShowing("Form1", {ui::script::Click("Tamam")});
    EXPECT_EQ(RaporlaOnCheckedInstances(member.c_str(), 1, 2), 1);
    EXPECT_TRUE(toolkit.Messages().empty()) << DiagnosticLog();
    if (toolkit.Previews().size() != 1) return "(no preview)";
    std::string text;
    for (const auto& page : toolkit.Previews().back().pages) text += page.PlainText();
    return text;
  }

  std::unique_ptr<oracle::OdbcConnection> observer_;
};

constexpr const char* kIdle = "idle, xmin -, transaction none, locks 0";

TEST_F(PostgresHostDay, BetweenReportsTheSessionHoldsNothingAndTheNextReportIsCurrent) {
  ASSERT_EQ(Connectrpr(), 1) << DiagnosticLog();
  EXPECT_EQ(HostSession(), kIdle);
  EXPECT_NE(Report("1001").find("Karadeniz Tekstil"), std::string::npos);
  EXPECT_EQ(HostSession(), kIdle);
  // DDL on a report table, with a lock wait far shorter than any report.
  EXPECT_NO_THROW(store_->Execute(
      "SET lock_timeout = '2s'; ALTER TABLE adr.kurum ADD COLUMN notlar varchar(10);"));
  store_->Execute("UPDATE adr.kurum SET kurumunvani = 'Karadeniz Örme A.Ş.' WHERE kurumno = 1001;");
  EXPECT_NE(Report("1001").find("Karadeniz Örme A.Ş."), std::string::npos);
  EXPECT_EQ(HostSession(), kIdle);
  EXPECT_EQ(Kapat(), 1);
  std::string after = HostSession();
  for (int wait = 0; wait < 50 && after != "(no session)"; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    after = HostSession();
  }
  EXPECT_EQ(after, "(no session)");
}

// What a report's query does to its session stays in that report: here an
// administrator's function (which no check of a stored text can see into)
// changes the date style and the search path and takes an advisory lock.
// The next report finds its tables and prints, and the lock is free.
TEST_F(PostgresHostDay, AReportLeavesNoSettingOrLockForTheNext) {
  store_->Execute(
      "CREATE FUNCTION adr.iz() RETURNS int LANGUAGE plpgsql AS $$ BEGIN "
      "PERFORM pg_catalog.set_config('DateStyle', 'SQL, DMY', false); "
      "PERFORM pg_catalog.set_config('search_path', 'adr', false); "
      "PERFORM pg_catalog.pg_advisory_lock(4242); RETURN 1; END $$;"
      "INSERT INTO rapor.rb_sql (SQLID, SQLADI, SQL) VALUES (91, 'iz', "
      "'SELECT k.*, adr.iz() AS iz FROM adr.kurum k WHERE k.kurumno = :KURUMNO');");
  ASSERT_EQ(Connectrpr(), 1) << DiagnosticLog();
  ui::ScriptedToolkit& toolkit = InstallToolkit();
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", 91, 1), 1);
  EXPECT_EQ(toolkit.Previews().size(), 1u) << DiagnosticLog();
  EXPECT_EQ(HostSession(), kIdle);
  const auto locks =
      observer_->Run("select count(*) from pg_catalog.pg_locks where locktype = 'advisory'");
  observer_->Rollback();
  EXPECT_EQ(locks, (std::vector<std::vector<std::string>>{{"0"}}));
  EXPECT_NE(Report("1003").find("ADRES 70020"), std::string::npos) << DiagnosticLog();
  EXPECT_EQ(Kapat(), 1);
}

}  // namespace
}  // namespace kavrelin
