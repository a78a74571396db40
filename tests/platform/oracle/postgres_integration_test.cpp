// The session and datasets against a real PostgreSQL server through the real
// psqlODBC driver: logons with real passwords, and the dialect rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/odbc_statement.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/oracle_session.h"
#include "platform/oracle/postgres_store_guard.h"
#include "tests/platform/oracle/fetch_paths.h"
#include "tests/platform/oracle/oracle_function_cases.h"
#include "tests/support/postgres_server.h"
#include "tests/support/sqlite_store.h"
#include "tests/support/test_files.h"

namespace kavrelin::oracle {
namespace {

class PostgresSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KAVRELIN_USE_POSTGRES(server_);
    store_ = std::make_unique<testing::PostgresStore>(*server_);
    session_.SetLogonDatabase(store_->DataSourceName());
    session_.SetLogonUsername(server_->ReportUser());
    session_.SetLogonPassword(server_->ReportPassword());
  }

  std::string LogOnError() {
    try {
      session_.LogOn();
    } catch (const OracleError& error) {
      return error.what();
    }
    return "(logged on)";
  }

  std::string CurrentUser() {
    OracleDataSet query(session_, "CurrentUser");
    query.SQL().Add("select current_user as name");
    query.Open();
    return query.FieldByName("NAME").AsString();
  }

  testing::PostgresServer* server_ = nullptr;
  std::unique_ptr<testing::PostgresStore> store_;
  OracleSession session_;
};

TEST_F(PostgresSessionTest, LogsOnAsTheReportAccount) {
  session_.LogOn();
  EXPECT_TRUE(session_.Connected());
  EXPECT_EQ(session_.SessionDialect(), Dialect::PostgreSQL);
  EXPECT_EQ(CurrentUser(), "Rapor");
}

TEST_F(PostgresSessionTest, WrongPasswordGivesTheDriversMessageWithoutThePassword) {
  const std::string wrong = "Yanlış-" + server_->ReportPassword();
  session_.SetLogonPassword(wrong);
  const std::string message = LogOnError();
  EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
  EXPECT_EQ(message.find(wrong), std::string::npos) << message;
  EXPECT_EQ(message.find(server_->ReportPassword()), std::string::npos) << message;
  EXPECT_FALSE(session_.Connected());

  // A failed logon ends the connection that was there.
  session_.SetLogonPassword(server_->ReportPassword());
  session_.LogOn();
  session_.SetLogonPassword(wrong);
  EXPECT_NE(LogOnError(), "(logged on)");
  EXPECT_FALSE(session_.Connected());
}

// Each separator of a connection string travels inside the password and
// adds no attribute: the whole text logs on, a cut one does not.
TEST_F(PostgresSessionTest, PasswordWithConnectionStringSeparatorsLogsOnIntact) {
  const std::vector<std::string> passwords = {"ab;UID=postgres", "x}y;PWD={z}",
                                              "k=v;Database=postgres", "Şifre'; -- }=;"};
  store_->Execute("CREATE ROLE kv_separators LOGIN; GRANT USAGE ON SCHEMA rapor TO kv_separators;");
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    std::string quoted;
    for (char ch : password) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    store_->Execute("ALTER ROLE kv_separators PASSWORD '" + quoted + "';");
    session_.SetLogonUsername("kv_separators");
    session_.SetLogonPassword(password);
    session_.LogOn();
    EXPECT_EQ(CurrentUser(), "kv_separators");
    session_.LogOff();

    session_.SetLogonPassword(password.substr(0, password.find_first_of(";}=")));
    EXPECT_NE(LogOnError().find("password authentication failed"), std::string::npos);
    EXPECT_FALSE(session_.Connected());
  }
  store_->Execute("DROP OWNED BY kv_separators; DROP ROLE kv_separators;");
}

TEST_F(PostgresSessionTest, RowidBecomesCtidAndColumnNamesAreUpperCase) {
  session_.LogOn();
  OracleDataSet items(session_, "Oraitem1");
  items.SQL().Add("select item.*,item.rowid from rb_item item where item.item_id = :itemid");
  items.SQL().Add("order by raporadi");
  items.DeclareVariable("ITEMID", VariableType::String);
  items.SetVariable("ITEMID", "2");
  items.Open();
  ASSERT_EQ(items.RecordCount(), 1);
  std::vector<std::string> names;
  for (int index = 0; index < items.FieldCount(); ++index) {
    names.push_back(items.Fields(index).FieldName());
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"ITEM_ID", "FOLDER_ID", "ITEM_NAME", "ITEM_SIZE", "ITEM_TYPE",
                                      "MODIFIED", "DELETED", "TEMPLATE", "SQLID", "SERVISTIP",
                                      "RAPORADI", "RAPORTIPI", "CTID"}));
  EXPECT_EQ(items.FieldByName("item_name").AsString(), "Faaliyet Belgesi");
  EXPECT_EQ(items.FieldByName("ITEM_ID").AsString(), "2");
  EXPECT_EQ(items.FieldByName("MODIFIED").AsString(), "45650.5");
  EXPECT_FALSE(items.FieldByName("CTID").AsString().empty());
}

// The partner query of the detail reports, (+) joins and all: a partner
// row whether it names a person, an institution or neither.
TEST_F(PostgresSessionTest, PartnerQueryKeepsEveryKindOfPartner) {
  session_.LogOn();
  OracleDataSet partners(session_, "ora_ortaklar");
  partners.SQL().Add(
      "SELECT ORTAK.*,KISI.ADI,KISI.SOYADI,ORTAKKURUM.KURUMUNVANI FROM ADR.ORTAKLAR ORTAK, "
      "ADR.KISI KISI,ADR.KURUM KURUM,ADR.KURUM ORTAKKURUM ");
  partners.SQL().Add(
      "WHERE  ORTAK.ORTAKKISINO =  KISI.KISINO(+) AND KURUM.KURUMNO = ORTAK.KURUMNO(+) AND "
      "ORTAKKURUM.KURUMNO(+) = ORTAK.ORTAKKURUMNO AND ORTAK.KURUMNO = :KURUMNO");
  partners.DeclareVariable("KURUMNO", VariableType::Integer);
  partners.SetVariable("KURUMNO", 1001);
  partners.Open();

  struct Row {
    std::string number, name, surname, institution, share;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;
  for (partners.First(); !partners.Eof(); partners.Next()) {
    rows.push_back(
        {partners.FieldByName("ORTAKLIKNO").AsString(), partners.FieldByName("ADI").AsString(),
         partners.FieldByName("SOYADI").AsString(), partners.FieldByName("KURUMUNVANI").AsString(),
         partners.FieldByName("HISSEORANI").AsString()});
  }
  std::sort(rows.begin(), rows.end(),
            [](const Row& left, const Row& right) { return left.number < right.number; });
  EXPECT_EQ(rows, (std::vector<Row>{{"9001", "Ayşe", "Karadeniz", "", "60"},
                                    {"9002", "", "", "Anadolu Makine İmalat A.Ş.", "35"},
                                    {"9003", "", "", "", "5"}}));
}

// A statement the server refuses spoils nothing for the next ones, also
// while another dataset keeps its rows coming from an open cursor.
// Oracle's functions as authors write them, run on PostgreSQL with
// Oracle's results (tests/platform/oracle/oracle_function_cases.h).
TEST_F(PostgresSessionTest, OracleFunctionsGiveOraclesResults) {
  store_->Execute(
      "CREATE TABLE rapor.fn_ornek (k NUMERIC(9), n NUMERIC, s VARCHAR(50), e VARCHAR(10),"
      " d TIMESTAMP(0));"
      "INSERT INTO rapor.fn_ornek VALUES (1, -12.75, 'Şişli İstanbul', null,"
      " '2024-03-09 14:05:07');"
      "GRANT SELECT ON rapor.fn_ornek TO \"Rapor\";");
  session_.LogOn();
  cases::ExpectOraclesResults(session_, "RAPOR.FN_ORNEK");
}

TEST_F(PostgresSessionTest, AFailedStatementLeavesTheSessionUsable) {
  session_.LogOn();
  OracleDataSet on_demand(session_, "Ora_SqlListesi");
  on_demand.SQL().Add("Select rapor.*,rapor.rowid  from rapor.rb_sql rapor");
  on_demand.SetQueryAllRecords(false);
  on_demand.Open();
  for (const char* bad : {"select * from rapor.yok_boyle_tablo", "select 1/0 from rb_folder",
                          "select * from pg_catalog.pg_authid"}) {
    SCOPED_TRACE(bad);
    OracleDataSet failing(session_, "failing");
    failing.SQL().Add(bad);
    EXPECT_THROW(failing.Open(), OracleError);
    OracleDataSet folders(session_, "OraFolder");
    folders.SQL().Add("select * from rb_folder");
    ASSERT_NO_THROW(folders.Open());
    EXPECT_EQ(folders.RecordCount(), 2);
  }
  EXPECT_EQ(on_demand.FieldByName("SQLID").AsString(), "1");
  on_demand.Next();
  EXPECT_EQ(on_demand.FieldByName("SQLID").AsString(), "2");
}

// Texts longer than the sizes the driver assumes (255 for a varchar, 8190
// for a long one) come back whole, Turkish letters intact.
TEST_F(PostgresSessionTest, LongTextsAndDatesReadWhole) {
  const std::string letters = "İşçiğüöçŞĞÜÖÇı ";  // 16 characters, 29 bytes
  std::string long_text;
  for (int count = 0; count < 700; ++count) long_text += letters;
  long_text += "son";
  std::string description;  // 480 characters of a VARCHAR2(500), 870 bytes
  for (int count = 0; count < 30; ++count) description += letters;
  store_->Execute("INSERT INTO rapor.rb_sql (SQLID, SQLADI, SQL, ACIKLAMA) VALUES (77, 'uzun', '" +
                  long_text + "', '" + description + "');");
  session_.LogOn();
  OracleDataSet query(session_, "Ora_SQL");
  query.SQL().Add("Select * from rapor.rb_sql where sqlid =:sqlid");
  query.DeclareVariable("SQLID", VariableType::Integer);
  query.SetVariable("SQLID", 77);
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName("SQL").AsString(), long_text);
  description.pop_back();  // the trailing blank is trimmed
  EXPECT_EQ(query.FieldByName("ACIKLAMA").AsString(), description);
  // A VARCHAR2(500), which psqlODBC reports as a long column, stays a string.
  EXPECT_EQ(query.FieldByName("ACIKLAMA").DataType(), FieldType::String);
  EXPECT_EQ(query.FieldByName("ACIKLAMA").Size(), 500);
  EXPECT_EQ(query.FieldByName("SQL").DataType(), FieldType::Memo);

  OracleDataSet member(session_, "kurum");
  member.SQL().Add("select kurulustarihi, kurumunvani from adr.kurum where kurumno = 1004");
  member.Open();
  EXPECT_EQ(member.FieldByName("KURULUSTARIHI").AsString(), "2016-11-23");
  EXPECT_EQ(member.FieldByName("KURUMUNVANI").AsString(),
            "Boğaziçi Lojistik ve Dış Ticaret Ltd. Şti.");
}

// A report account that may write (an administrator's slip) still changes
// no row: each text below is refused by the layer or by the server, whose
// transactions are read-only and never committed.
TEST_F(PostgresSessionTest, AWriteCapableAccountChangesNoRow) {
  store_->Execute(
      "GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA adr TO \"Rapor\";"
      "CREATE FUNCTION adr.sil() RETURNS int AS 'DELETE FROM adr.kurum; SELECT 1' LANGUAGE sql;");
  session_.LogOn();
  auto count = [this] {
    OracleDataSet rows(session_, "count");
    rows.SQL().Add("select count(*) as n from adr.kurum");
    rows.Open();
    return rows.FieldByName("N").AsString();
  };
  const std::string before = count();
  ASSERT_NE(before, "0");
  const char* const texts[] = {
      "select 1 from adr.kurum where kurumno = :KURUMNO and 'x' = E'\\''; DELETE FROM adr.kurum; "
      "COMMIT; --'",
      "DELETE FROM adr.kurum WHERE kurumno <> :KURUMNO",
      "WITH d AS (DELETE FROM adr.kurum WHERE kurumno <> :KURUMNO RETURNING kurumno) SELECT * FROM "
      "d",
      "select * from adr.kurum where kurumno = :KURUMNO for update",
      "select set_config('default_transaction_read_only', 'off', false), :KURUMNO",
      "WITH d AS (DELETE FROM adr.kurum WHERE kurumno <> :KURUMNO RETURNING kurumno) SELECT * FROM "
      "d",
  };
  for (const char* text : texts) {
    OracleDataSet dataset(session_, "DsRapor");
    dataset.SQL().Add(text);
    dataset.DeclareVariable("KURUMNO", VariableType::String);
    dataset.SetVariable(0, "1001");
    try {
      dataset.Open();
    } catch (const OracleError&) {
    }
  }
  // A function that deletes passes every check of the layer: the server
  // refuses it, since the transaction is read-only.
  OracleDataSet sil(session_, "DsRapor");
  sil.SQL().Add("select adr.sil() as n from adr.kurum where kurumno = :KURUMNO");
  sil.DeclareVariable("KURUMNO", VariableType::String);
  sil.SetVariable(0, "1001");
  try {
    sil.Open();
    ADD_FAILURE() << "the delete ran";
  } catch (const OracleError& error) {
    EXPECT_NE(std::string(error.what()).find("read-only transaction"), std::string::npos)
        << error.what();
  }
  // Past the layer's own rule: psqlODBC runs every statement of a text (it
  // splits them even when it prepares on the server), so what stops this
  // write is the read-only transaction.
  EXPECT_THROW(session_.Connection().Run("select 1; DELETE FROM adr.kurum"), OracleError);
  session_.LogOff();
  session_.SetLogonPassword(server_->ReportPassword());  // held only until a logon returns
  session_.LogOn();
  EXPECT_EQ(count(), before);
  OracleDataSet mode(session_, "mode");
  mode.SQL().Add("select current_setting('transaction_read_only') as ro");
  mode.Open();
  EXPECT_EQ(mode.FieldByName("RO").AsString(), "on");
}

// A stored text may not call set_config, but a function of the store's own
// may (its body is beyond any check here) and change how the server reads
// the next text: with standard_conforming_strings off, the second text below
// is one string to the lexer but a string and four statements to the server.
// The session then refuses every query, and no row changes. (A rollback
// undoes set_config, and the session rolls back once no statement is open,
// so the first text's dataset stays open, still fetching, here.)
TEST_F(PostgresSessionTest, AStoredTextCannotChangeHowTheServerReadsTheNext) {
  store_->Execute(
      "GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA adr TO \"Rapor\";"
      "CREATE FUNCTION adr.ayarla(text, text) RETURNS text AS "
      "'BEGIN RETURN pg_catalog.set_config($1, $2, false); END' LANGUAGE plpgsql;");
  const char* const settings[][2] = {{"standard_conforming_strings", "off"},
                                     {"client_encoding", "LATIN1"}};
  for (const auto& setting : settings) {
    session_.SetLogonPassword(server_->ReportPassword());  // held only until a logon returns
    session_.LogOn();
    auto open = [this](const std::string& text) {
      auto dataset = std::make_unique<OracleDataSet>(session_, "DsRapor");
      dataset->SQL().Add(text);
      dataset->DeclareVariable("KURUMNO", VariableType::String);
      dataset->SetVariable(0, "1001");
      dataset->SetQueryAllRecords(false);
      dataset->Open();
      return dataset;
    };
    const std::unique_ptr<OracleDataSet> changing = open(
        std::string("select adr.ayarla('") + setting[0] + "', '" + setting[1] + "'), :KURUMNO");
    try {
      open(
          "select 1 from adr.kurum where kurumno = :KURUMNO and 'a' <> '\\'' ; SET SESSION "
          "CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT; DELETE FROM adr.kurum; COMMIT; --'");
      ADD_FAILURE() << "a query ran after " << setting[0] << " was changed";
    } catch (const OracleError& error) {
      EXPECT_NE(std::string(error.what()).find(setting[0]), std::string::npos) << error.what();
    }
    session_.LogOff();
  }
  session_.SetLogonPassword(server_->ReportPassword());
  session_.LogOn();
  OracleDataSet rows(session_, "count");
  rows.SQL().Add(
      "select count(*) as n, current_setting('standard_conforming_strings') as s "
      "from adr.kurum");
  rows.Open();
  EXPECT_EQ(rows.FieldByName("N").AsString(), "4");
  EXPECT_EQ(rows.FieldByName("S").AsString(), "on");
}

// The server joins E'x' to a string on a later line and keeps reading
// backslash escapes there, so '\'' is inside the string: read as two plain
// strings, the text below looks like one query and is five statements. With
// every line break and a comment between the parts it is refused, and
// neither the rows nor the account's password change.
TEST_F(PostgresSessionTest, AContinuedStringHidesNoSecondStatement) {
  store_->Execute("GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA adr TO \"Rapor\";");
  session_.LogOn();
  const char* const separators[] = {"\n", "\r", "\r\n", "\n-- a comment line\n"};
  const char* const payloads[] = {"DELETE FROM adr.kurum WHERE kurumno <> 1001",
                                  "ALTER ROLE CURRENT_USER PASSWORD 'locked-out'"};
  for (const char* separator : separators) {
    for (const char* payload : payloads) {
      OracleDataSet dataset(session_, "DsRapor");
      dataset.SQL().Add(std::string("select k.kurumno from adr.kurum k where k.kurumno = :KNO "
                                    "and E'x'") +
                        separator + "'\\'  ' <> '' ; COMMIT; BEGIN READ WRITE; " + payload +
                        "; COMMIT; --'");
      dataset.DeclareVariable("KNO", VariableType::String);
      dataset.SetVariable(0, "1001");
      try {
        dataset.Open();
        ADD_FAILURE() << "ran: " << payload;
      } catch (const OracleError& error) {
        EXPECT_STREQ(error.what(), "Only one SQL statement can be run at a time");
      }
    }
  }
  session_.LogOff();
  session_.SetLogonPassword(server_->ReportPassword());
  session_.LogOn();
  OracleDataSet rows(session_, "count");
  rows.SQL().Add("select count(*) as n from adr.kurum");
  rows.Open();
  EXPECT_EQ(rows.FieldByName("N").AsString(), "4");
}

// The time limit is the server's own statement_timeout, set for the
// session: the server stops the query (and would stop it with the client
// gone), its backend is idle afterwards, and the session runs the next one.
TEST_F(PostgresSessionTest, AQueryStopsAtTheTimeLimitAndTheServerStopsToo) {
  session_.SetQueryTimeLimit(std::chrono::seconds(1));
  session_.LogOn();
  OracleDataSet pid(session_, "pid");
  pid.SQL().Add(
      "select pg_backend_pid() as pid, current_setting('statement_timeout') as limit, "
      "current_setting('client_connection_check_interval') as dead_client_check");
  pid.Open();
  EXPECT_EQ(pid.FieldByName("LIMIT").AsString(), "1s");
  // A host killed in the middle of a query does not leave its backend working.
  EXPECT_EQ(pid.FieldByName("DEAD_CLIENT_CHECK").AsString(), "2s");
  const std::string backend = pid.FieldByName("PID").AsString();
  // One endless statement, and an endless stream of rows read through the
  // cursor (each "fetch" a statement of its own to the server).
  for (const char* text :
       {"select count(*) as n from generate_series(1, 100000000000) as g",
        "with recursive r(n) as (select 1 union all select n + 1 from r) select n from r"}) {
    OracleDataSet endless(session_, "DsRapor");
    endless.SQL().Add(text);
    try {
      endless.Open();
      ADD_FAILURE() << "the query ran to its end: " << text;
    } catch (const OracleError& error) {
      EXPECT_STREQ(error.what(), "The query was stopped at its time limit of 1 s (QueryTimeout)")
          << text;
    }
  }
  std::unique_ptr<OdbcConnection> observer =
      OdbcConnection::Connect(store_->DataSourceName(), server_->ReportUser(),
                              server_->ReportPassword(), OdbcConnection::Access::ReadWrite);
  const auto rows =
      observer->Run("select state from pg_catalog.pg_stat_activity where pid::text = ?", {backend});
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_NE(rows[0][0], "active");
  pid.Close();
  pid.Open();
  EXPECT_EQ(pid.FieldByName("PID").AsString(), backend);
}

// Functions that act beyond the query are refused however they are named,
// before the server sees them (the text's own tokens) or by the plan the
// server makes (a view that calls one); none of them takes effect: no lock
// is held, and another session of the report account stays.
TEST_F(PostgresSessionTest, FunctionsWithEffectsBeyondTheQueryAreRefused) {
  store_->Execute(
      "CREATE VIEW adr.kilit AS SELECT pg_catalog.pg_advisory_lock(4242)::text AS k;"
      "GRANT SELECT ON adr.kilit TO \"Rapor\";");
  session_.LogOn();
  OracleSession other;
  other.SetLogonDatabase(store_->DataSourceName());
  other.SetLogonUsername(server_->ReportUser());
  other.SetLogonPassword(server_->ReportPassword());
  other.LogOn();
  const struct {
    const char* text;
    const char* function;
  } cases[] = {
      {"select set_config('DateStyle', 'SQL, DMY', false), :KNO", "set_config"},
      {"select PG_CATALOG.Set_Config('search_path', 'adr', false), :KNO", "set_config"},
      {"select pg_catalog.\"set_config\"('search_path', 'adr', false), :KNO", "set_config"},
      {"select pg_terminate_backend(pid), :KNO from pg_stat_activity where usename = "
       "current_user and pid <> pg_backend_pid()",
       "pg_terminate_backend"},
      {"select pg_cancel_backend(pg_backend_pid()), :KNO", "pg_cancel_backend"},
      {"select pg_try_advisory_lock(4242), :KNO", "pg_try_advisory_lock"},
      {"select pg_advisory_xact_lock(4242), :KNO", "pg_advisory_xact_lock"},
      {"select pg_notify('c', 'x'), :KNO", "pg_notify"},
      {"select 1 from pg_sleep(0) where :KNO = '1001'", "pg_sleep"},
      {"select pg_sleep_for('1 s'), :KNO", "pg_sleep_for"},
      {"select lo_get(1), :KNO", "lo_get"},
      {"select dblink_connect('x'), :KNO", "dblink_connect"},
      {"select pg_reload_conf(), :KNO", "pg_reload_conf"},
      {"select query_to_xml('select 1', true, true, ''), :KNO", "query_to_xml"},
      {"select * from adr.kilit where :KNO = '1001'", "pg_advisory_lock"},
  };
  for (const auto& entry : cases) {
    OracleDataSet dataset(session_, "DsRapor");
    dataset.SQL().Add(entry.text);
    dataset.DeclareVariable("KNO", VariableType::String);
    dataset.SetVariable(0, "1001");
    try {
      dataset.Open();
      ADD_FAILURE() << "ran: " << entry.text;
    } catch (const OracleError& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("The report store does not allow the function ") + entry.function +
                    " in a query")
          << entry.text;
    }
  }
  OracleDataSet escaped(session_, "DsRapor");
  escaped.SQL().Add("select U&\"set\\005fconfig\"('a.b', 'c', false)");
  EXPECT_THROW(escaped.Open(), OracleError);
  std::unique_ptr<OdbcConnection> observer =
      OdbcConnection::Connect(store_->DataSourceName(), server_->ReportUser(),
                              server_->ReportPassword(), OdbcConnection::Access::ReadWrite);
  EXPECT_EQ(observer->Run("select count(*) from pg_catalog.pg_locks where locktype = 'advisory'"),
            (std::vector<std::vector<std::string>>{{"0"}}));
  OracleDataSet alive(other, "alive");
  alive.SQL().Add("select 1 as one");
  alive.Open();
  EXPECT_EQ(alive.FieldByName("ONE").AsString(), "1");
}

// Behind the lexer, at the server: the plan check's EXPLAIN goes to the
// server as one prepared statement (psqlODBC prepares it on the server), and
// the server's parser refuses a text of more than one command there, before
// the text itself runs. It holds where both client readers, the lexer and
// psqlODBC's own scan, miss the second statement, as both missed the
// continued string below before the lexer learnt it: the check is called
// here with the lexer's reading left out. (A second statement psqlODBC sees
// it splits off and runs, so the lexer's rule stays the first guard.)
TEST_F(PostgresSessionTest, ThePlanCheckIsAServerSideBackstopForAHiddenSecondStatement) {
  store_->Execute("GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA adr TO \"Rapor\";");
  session_.LogOn();
  try {
    CheckPostgresPlan(session_.Connection(),
                      "select k.kurumno from adr.kurum k where k.kurumno = ? and E'x'\n'\\'  ' <> "
                      "'' ; COMMIT; BEGIN READ WRITE; DELETE FROM adr.kurum; COMMIT; --'",
                      [](OdbcStatement& explain) { explain.BindText(1, std::string("1001"), 0); });
    ADD_FAILURE() << "the server took the text";
  } catch (const OracleError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot insert multiple commands"), std::string::npos)
        << error.what();
  }
  session_.Connection().Rollback();
  EXPECT_EQ(session_.Connection().Run("select count(*) from adr.kurum"),
            (std::vector<std::vector<std::string>>{{"4"}}));
  session_.Connection().Rollback();
}

// A host stays logged on all day: its session must not sit "idle in
// transaction" between reports (that holds back VACUUM), yet stays read-only
// at the server. Seen from a second connection, as an administrator would.
TEST_F(PostgresSessionTest, NoTransactionStaysOpenBetweenQueries) {
  store_->Execute("GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA adr TO \"Rapor\";");
  session_.LogOn();
  OracleDataSet pid(session_, "pid");
  pid.SQL().Add("select pg_backend_pid() as pid");
  pid.Open();
  const std::string backend = pid.FieldByName("PID").AsString();
  std::unique_ptr<OdbcConnection> observer =
      OdbcConnection::Connect(store_->DataSourceName(), server_->ReportUser(),
                              server_->ReportPassword(), OdbcConnection::Access::ReadWrite);
  auto state = [&] {
    const auto rows = observer->Run(
        "select state || case when xact_start is null then '' else ' (xact)' end "
        "from pg_catalog.pg_stat_activity where pid::text = ?",
        {backend});
    return rows.size() == 1 ? rows[0][0] : "(no such backend)";
  };
  EXPECT_EQ(state(), "idle");  // all rows read, dataset still open
  OracleDataSet on_demand(session_, "Ora_SqlListesi");
  on_demand.SQL().Add("select * from rapor.rb_sql");
  on_demand.SetQueryAllRecords(false);
  on_demand.Open();
  EXPECT_EQ(state(), "idle in transaction (xact)");  // its cursor needs the transaction
  OracleDataSet failing(session_, "failing");
  failing.SQL().Add("select 1/0 from rb_folder");
  EXPECT_THROW(failing.Open(), OracleError);
  EXPECT_EQ(on_demand.FieldByName("SQLID").AsString(), "1");
  on_demand.Next();
  EXPECT_EQ(on_demand.FieldByName("SQLID").AsString(), "2");
  on_demand.Close();
  EXPECT_EQ(state(), "idle");
  EXPECT_THROW(failing.Open(), OracleError);
  EXPECT_EQ(state(), "idle");
  OracleDataSet write(session_, "write");
  write.SQL().Add("update adr.kurum set kurumno = kurumno returning kurumno");
  EXPECT_THROW(write.Open(), OracleError);
  OracleDataSet mode(session_, "mode");
  mode.SQL().Add("select current_setting('transaction_read_only') as ro");
  mode.Open();
  EXPECT_EQ(mode.FieldByName("RO").AsString(), "on");
  EXPECT_EQ(state(), "idle");
}

// A setting only outlives a report's transaction when something commits it;
// whatever did, the end of the run sets each one back to its value at logon
// (the query time limit included),
// and an on-demand dataset stopped there goes on where it was when read on.
TEST_F(PostgresSessionTest, TheEndOfARunSetsTheSessionBackAsAtLogon) {
  session_.LogOn();
  auto settings = [this] {
    OracleDataSet read(session_, "settings");
    read.SQL().Add(
        "select current_setting('DateStyle') as d, current_setting('search_path') as s, "
        "current_setting('extra_float_digits') as f, current_setting('statement_timeout') as t");
    read.Open();
    return read.FieldByName("D").AsString() + " | " + read.FieldByName("S").AsString() + " | " +
           read.FieldByName("F").AsString() + " | " + read.FieldByName("T").AsString();
  };
  const std::string at_logon = settings();
  EXPECT_EQ(at_logon.substr(at_logon.rfind(" | ")), " | 5min");  // the default time limit
  OracleDataSet on_demand(session_, "Ora_SqlListesi");
  on_demand.SQL().Add("select sqlid from rapor.rb_sql order by sqlid");
  on_demand.SetQueryAllRecords(false);
  on_demand.Open();
  session_.Connection().Run(
      "select set_config('DateStyle', 'SQL, DMY', false), set_config('search_path', 'adr', "
      "false), set_config('extra_float_digits', '-3', false), set_config('statement_timeout', "
      "'0', false)");
  session_.Connection().Commit();
  EXPECT_EQ(settings(), "SQL, DMY | adr | -3 | 0");
  session_.EndRun();
  EXPECT_FALSE(on_demand.Fetching());
  EXPECT_EQ(settings(), at_logon);
  EXPECT_EQ(on_demand.FieldByName("SQLID").AsString(), "1");
  on_demand.Next();
  EXPECT_EQ(on_demand.FieldByName("SQLID").AsString(), "2");
  EXPECT_EQ(on_demand.RecordCount(), 2);
}

// The fast fetch path (bound blocks of rows, UTF-8 text, timestamps as
// structures) against the reference path: edge values of every type, and
// long values anywhere in a block, which are read again after positioning.
TEST_F(PostgresSessionTest, EdgeValuesReadTheSameOnBothFetchPaths) {
  std::string long_text;
  for (int count = 0; count < 90; ++count) long_text += "ğüşiöçİ";
  std::string long_digits;
  for (int count = 0; count < 12; ++count) long_digits += "1234567890";
  store_->Execute(
      "CREATE TABLE rapor.e_values (k INTEGER, n NUMERIC, i NUMERIC(10), t TIMESTAMP(0),"
      " ts TIMESTAMP, d DATE, s VARCHAR(10), c CHAR(8), m TEXT, b BYTEA, r REAL,"
      " f DOUBLE PRECISION, bi BIGINT, si SMALLINT);"
      "INSERT INTO rapor.e_values VALUES"
      " (1, 12.0, 0, '2024-01-05', '2024-01-05 10:30:15.25', '2024-01-05', 'Şükrü Çağ ',"
      " 'ab', 'kısa', '\\x00ff10', 1.5, 0.1, 9223372036854775807, 32767),"
      " (2, -0.50, -1, '2024-01-05 10:30:15', '0001-01-01 00:00:00', '9999-12-31', '   ',"
      " 'İı', '', '\\x', -0, -1e300, -9223372036854775808, -32768),"
      " (3, 0.000, 2147483647, '9999-12-31 23:59:59', '2024-02-29 23:59:59.999999', null, '',"
      " '', null, null, 3.4e38, 1e-300, 0, 0),"
      " (4, " +
      long_digits + ", -2147483648, null, null, '0001-01-01', 'İşçiğüöçŞĞ', null, '" + long_text +
      "', null, null, null, null, null),"
      " (5, 1e-20, null, '1970-01-01 00:00:01', '2024-01-05 00:00:00', '2024-01-05', null,"
      " 'tam sekz', 'son  ', '\\x41', 'NaN', 'Infinity', 1, 1),"
      " (6, null, 7, '2000-02-29 12:00:00', null, null, 'İstanbul', null, null, null, null,"
      " '-Infinity', null, null);"
      "CREATE TABLE rapor.e_many AS SELECT x AS id, CASE WHEN x % 41 = 0 THEN " +
      long_digits +
      " ELSE x / 4.0 END AS tutar, timestamp '2024-01-05 10:00:00' + x * interval '7 minutes'"
      " AS kayit, (CASE WHEN x % 37 = 0 THEN '" +
      long_text +
      "' WHEN x % 5 = 0 THEN NULL ELSE 'Üye ' || x || '  ' END)::varchar(1000) AS unvan,"
      " CASE WHEN x % 7 = 0 THEN 'not ' || x END AS notlar FROM generate_series(1, 350) x;"
      "GRANT SELECT ON rapor.e_values, rapor.e_many TO \"Rapor\";");
  session_.LogOn();
  FetchedRows values = ExpectSameOnBothPaths(session_, "select * from rapor.e_values order by k");
  ASSERT_EQ(values.rows.size(), 6U);
  EXPECT_EQ(values.rows[0][1].text, "12");
  EXPECT_EQ(values.rows[0][6].text, "Şükrü Çağ");
  EXPECT_EQ(values.rows[3][8].text, long_text);
  ExpectSameOnBothPaths(session_, "select * from rapor.e_values order by k", false);
  ExpectSameOnBothPaths(session_, "select * from rapor.e_many order by id");
  ExpectSameOnBothPaths(session_, "select unvan, id, notlar from rapor.e_many order by id desc");
  // Without a long column the rows come in blocks; long values are then
  // read again at their row of the block.
  ExpectSameOnBothPaths(session_, "select unvan, tutar, kayit, id from rapor.e_many order by id");
  ExpectSameOnBothPaths(session_,
                        "select k, n, i, t, ts, d, s, c, r, f, bi, si from rapor.e_values"
                        " order by k");
}

#if defined(KAVRELIN_HEAP_IN_USE)
// A bound query streams on PostgreSQL too: with UseDeclareFetch the driver
// holds a block of rows from a server cursor, so the heap after an
// on-demand open stays small; without it the driver reads the whole result.
TEST_F(PostgresSessionTest, ABoundQueryStreamsOnDemand) {
  store_->Execute(
      "CREATE TABLE rapor.buyuk AS SELECT x % 10 AS kurumno, lpad(x::text, 150, '0')::varchar(150)"
      " AS unvan FROM generate_series(1, 40000) x;"
      "GRANT SELECT ON rapor.buyuk TO \"Rapor\";");
  const std::string whole_result = testing::RegisterOdbcDataSource(
      store_->DataSourceName() + "w", {{"Driver", "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"},
                                       {"Servername", "127.0.0.1"},
                                       {"Port", std::to_string(server_->Port())},
                                       {"Database", store_->Database()},
                                       {"SSLmode", "disable"},
                                       {"UseDeclareFetch", "0"}});
  auto heap_after_open = [this](const std::string& dsn) {
    OracleSession session;
    session.SetLogonDatabase(dsn);
    session.SetLogonUsername(server_->ReportUser());
    session.SetLogonPassword(server_->ReportPassword());
    session.LogOn();
    return HeapAfterOnDemandOpen(session,
                                 "select unvan from rapor.buyuk where kurumno <> :KURUMNO");
  };
  constexpr size_t kResultBytes = size_t{40000} * 150;
  EXPECT_LT(heap_after_open(store_->DataSourceName()), kResultBytes / 20);
  EXPECT_GT(heap_after_open(whole_result), kResultBytes / 2);  // the measure sees a whole read
}
#endif

// A member's logo in a bytea column (the store's BLOB) reads back as its
// bytes, as a Blob field, through the certificate's own outer join; a
// member without one reads as null.
TEST_F(PostgresSessionTest, ABlobColumnGivesItsBytesThroughTheCertificatesJoin) {
  const std::string logo =
      testing::ReadFileOrEmpty(std::string(KAVRELIN_STORE_DIR) + "/images/1003.jpg");
  ASSERT_FALSE(logo.empty());
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const char byte : logo) {
    hex += kHex[(static_cast<unsigned char>(byte) >> 4U) & 0xFU];
    hex += kHex[static_cast<unsigned char>(byte) & 0xFU];
  }
  store_->Execute("INSERT INTO adr.kurumlogo VALUES (1003, decode('" + hex + "', 'hex'))");
  session_.LogOn();
  for (const auto& [member, expected] :
       {std::pair<const char*, std::string>{"1003", logo}, {"1004", std::string()}}) {
    OracleDataSet certificate(session_, "Certificate");
    certificate.SQL().Add(
        "SELECT KURUM.KURUMNO, LOGO.LOGO FROM ADR.KURUM KURUM LEFT JOIN ADR.KURUMLOGO LOGO "
        "ON LOGO.KURUMNO = KURUM.KURUMNO WHERE KURUM.KURUMNO = " +
        std::string(member));
    certificate.Open();
    EXPECT_EQ(certificate.FieldByName("LOGO").DataType(), FieldType::Blob) << member;
    EXPECT_EQ(certificate.FieldByName("LOGO").AsString(), expected) << member;
    EXPECT_EQ(certificate.FieldByName("LOGO").IsNull(), expected.empty()) << member;
  }
}

}  // namespace
}  // namespace kavrelin::oracle
