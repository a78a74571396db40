#include "platform/oracle/oracle_session.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"
#include "platform/sys/user_wait.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::oracle {
namespace {

class OracleSessionTest : public ::testing::Test {
 protected:
  // Leaves the session logged off, so a test can still set AfterLogOn, replace logon values or add
  // schema files before it connects.
  void SetUp() override {
    store_.Execute("rapor",
                   "create table rb_folder (folder_id NUMBER(10), folder_name VARCHAR2(60));"
                   "insert into rb_folder values (0, 'Kök')");
    store_.Execute("adr",
                   "create table kurum (kurumno NUMBER(10), kurumunvani VARCHAR2(100));"
                   "insert into kurum values (7, 'Çağrı Şirketi')");
    session_.SetLogonDatabase(store_.DataSourceName());
    session_.SetLogonUsername("rapor");
    session_.SetLogonPassword("s;e}c=r'et");
  }

  // Gives "(opened)" on success and leaves the dataset open, so a caller that opens it again
  // closes it first. Any exception other than OracleError passes through and fails the test.
  std::string OpenError(OracleDataSet& dataset) {
    try {
      dataset.Open();
    } catch (const OracleError& error) {
      return error.what();
    }
    return "(opened)";
  }

  testing::SqliteStore store_;
  // Declared after store_ and so destroyed before it: the session is gone before the store it
  // reads from.
  OracleSession session_;
};

TEST_F(OracleSessionTest, LogOnConnectsRunsAfterLogOnAndLogOffClosesDatasets) {
  OracleDataSet folders(session_, "OraFolder");
  folders.SQL().Add("select * from rb_folder");
  EXPECT_EQ(OpenError(folders), "Not logged on");
  int after_logon = 0;
  // Runs inside LogOn, once the connection is up. It refers to two locals that session_ outlives,
  // so no logon may follow the end of this test body.
  session_.AfterLogOn = [&](OracleSession& session) {
    ++after_logon;
    EXPECT_TRUE(session.Connected());
    folders.Open();
  };
  session_.LogOn();
  EXPECT_EQ(after_logon, 1);
  EXPECT_EQ(session_.SessionDialect(), Dialect::SQLite);
  EXPECT_TRUE(folders.Active());
  EXPECT_EQ(folders.FieldByName("folder_name").AsString(), "Kök");
  session_.SetConnected(false);
  EXPECT_FALSE(session_.Connected());
  EXPECT_FALSE(folders.Active());
  session_.LogOff();  // not connected: nothing happens
  // Takes the same path as LogOn, handler included: the count goes from 1 to 2 and folders is open
  // again.
  session_.SetConnected(true);
  EXPECT_EQ(after_logon, 2);
  session_.LogOn();  // ends the connection first: its datasets close, then reopen
  EXPECT_EQ(after_logon, 3);
  EXPECT_TRUE(folders.Active());
}

TEST_F(OracleSessionTest, AnExceptionFromAfterLogOnLeavesTheSessionConnected) {
  // The handler runs after the connection is made, so its exception reaches the caller of LogOn
  // without undoing the logon.
  session_.AfterLogOn = [](OracleSession&) { throw OracleError("Field 'X' not found"); };
  EXPECT_THROW(session_.LogOn(), OracleError);
  EXPECT_TRUE(session_.Connected());
}

TEST_F(OracleSessionTest, AFailedLogOnCarriesTheDriverMessageButNeverThePassword) {
  session_.SetLogonDatabase("kv_no_such_data_source");
  session_.SetLogonPassword("Gizli;Şifre=1}");
  try {
    session_.LogOn();
    FAIL() << "logged on";
  } catch (const OracleError& error) {
    std::string message = error.what();
    EXPECT_FALSE(message.empty());
    // Looks for the part before the first semicolon, so a message that holds the password cut at
    // that separator fails too.
    EXPECT_EQ(message.find("Gizli"), std::string::npos) << message;
  }
  EXPECT_FALSE(session_.Connected());
}

TEST_F(OracleSessionTest, AttachesEverySchemaFileReadOnly) {
  store_.Execute("main", "create table x (y)");  // SQLite's own schema name: not attached
  session_.LogOn();
  OracleDataSet query(session_, "q");
  // Names tables of two files in one statement, which needs both attached under their schema
  // names. One row in each table gives one joined row.
  query.SQL().Add("select k.kurumunvani, f.folder_name from adr.kurum k, rapor.rb_folder f");
  query.Open();
  EXPECT_EQ(query.FieldByName("KURUMUNVANI").AsString(), "Çağrı Şirketi");
  const char* const writes[] = {
      "insert into adr.kurum values (8, 'x')",
      "delete from rb_folder",
      "update rapor.rb_folder set folder_name = 'x'",
      "create table adr.t (x)",
      "PRAGMA query_only = 0",
      "attach database 'x.db' as x",
      "select 1; delete from rb_folder",
  };
  for (const char* sql : writes) {
    OracleDataSet write(session_, "w");
    write.SQL().Add(sql);
    EXPECT_NE(OpenError(write), "(opened)") << sql;
  }
  // Counts through a new connection, so the result is what the file holds and not a state of the
  // old one.
  session_.LogOff();
  session_.LogOn();
  OracleDataSet check(session_, "check");
  check.SQL().Add("select count(*) as n from rb_folder");
  check.Open();
  EXPECT_EQ(check.FieldByName("N").AsString(), "1");
}

// What SQLite compiles a text to is checked, not its words: each refusal
// names what the program would do, and ordinary queries (functions of the
// allowed list, aggregates, sorting, a bound variable) open.
TEST_F(OracleSessionTest, TheCompiledProgramIsCheckedAndTheRefusalSaysWhy) {
  session_.LogOn();
  const std::pair<const char*, const char*> cases[] = {
      {"select value from json_each('[1, 2]')", "reads a virtual table"},
      {"select sqlite_source_id()", "does not allow the function sqlite_source_id"},
      {"select folder_id from rb_folder where folder_id = :ID", "(opened)"},
      {"select upper(folder_name) as u, count(*) from rb_folder group by 1 order by 2", "(opened)"},
      {"select distinct substr(folder_name, 1, 2) from rb_folder where folder_id in (0, 1)",
       "(opened)"},
  };
  for (const auto& [sql, expected] : cases) {
    OracleDataSet dataset(session_, "q");
    dataset.SQL().Add(sql);
    // Only the text with :ID gets a variable; 0 is the folder_id of the fixture's row.
    if (std::string(sql).find(":ID") != std::string::npos) {
      dataset.DeclareVariable("ID", VariableType::Integer);
      dataset.SetVariable("ID", 0);
    }
    const std::string error = OpenError(dataset);
    // Searches for a part of the message, since a refusal may say more; "(opened)" is matched the
    // same way.
    EXPECT_NE(error.find(expected), std::string::npos) << sql << ": " << error;
  }
}

// Passed texts are remembered per session, but only while every schema is
// what it was: a view replaced from another connection between two reports,
// or while the user had a dialog open, is refused at the next open (of the
// same dataset and of new ones) with the words of a fresh check, on this
// session as on a new one; a refused text stays refused; the rows of
// repeated opens stay the same.
TEST_F(OracleSessionTest, ARememberedCheckEndsWhenAnotherConnectionChangesASchema) {
  store_.Execute("adr", "create view unvan as select kurumunvani as u from kurum");
  session_.LogOn();
  OracleDataSet reopened(session_, "reopened");
  reopened.SQL().Add("select u from adr.unvan where :NO = 7");
  reopened.DeclareVariable("NO", VariableType::Integer);
  reopened.SetVariable("NO", 7);
  for (int open = 0; open < 3; ++open) {
    ASSERT_EQ(OpenError(reopened), "(opened)");
    EXPECT_EQ(reopened.FieldByName("U").AsString(), "Çağrı Şirketi");
    reopened.Close();
  }
  const std::pair<const char*, const char*> replacements[] = {
      {"drop view unvan; create view unvan as select sqlite_source_id() as u from kurum",
       "does not allow the function sqlite_source_id"},
      {"drop view unvan; create view unvan as select value as u from json_each('[1]')",
       "reads a virtual table"},
  };
  bool between_reports = true;
  for (const auto& [replacement, refusal] : replacements) {
    store_.Execute("adr",
                   "drop view unvan; create view unvan as select kurumunvani as u from kurum");
    session_.EndRun();
    ASSERT_EQ(OpenError(reopened), "(opened)") << replacement;
    reopened.Close();
    store_.Execute("adr", replacement);
    // The schemas are read again for the next report, and within a run
    // after every wait on the user (a dialog, a message, the preview).
    if (between_reports) {
      session_.EndRun();
    } else {
      const sys::UserWaitScope dialog;
    }
    between_reports = !between_reports;
    OracleSession fresh;
    fresh.SetLogonDatabase(store_.DataSourceName());
    fresh.SetLogonUsername("rapor");
    fresh.SetLogonPassword("s;e}c=r'et");
    fresh.LogOn();
    OracleDataSet first(fresh, "first");
    first.SQL().Add("select u from adr.unvan where :NO = 7");
    first.DeclareVariable("NO", VariableType::Integer);
    first.SetVariable("NO", 7);
    const std::string fresh_error = OpenError(first);
    EXPECT_NE(fresh_error.find(refusal), std::string::npos) << fresh_error;
    for (int open = 0; open < 2; ++open) {
      EXPECT_EQ(OpenError(reopened), fresh_error) << replacement;
      OracleDataSet other(session_, "other");
      other.SQL().Add("select u from adr.unvan where :NO = 7");
      other.DeclareVariable("NO", VariableType::Integer);
      other.SetVariable("NO", 7);
      EXPECT_EQ(OpenError(other), fresh_error) << replacement;
    }
  }
}

// A query that would run for ever is stopped at the session's time limit,
// whether it computes one endless row (an aggregate over an endless
// recursion) or streams endless rows, small or large (the driver is then
// mostly copying a row when the limit comes); the session runs the next
// query. A query the layer first probes for its columns' types (the
// count(*) and n columns have none) stops once, not after the probe and
// then again after the query.
TEST_F(OracleSessionTest, AQueryStopsAtTheTimeLimit) {
  session_.SetQueryTimeLimit(std::chrono::seconds(1));
  session_.LogOn();
  const char* const endless[] = {
      "with recursive r(n) as (select 1 union all select n + 1 from r) select count(*) as c from r",
      "with recursive r(n) as (select 1 union all select n + 1 from r) select n from r",
      "with recursive r(n) as (select 1 union all select n + 1 from r)"
      " select n, hex(randomblob(100000)) as h from r",
  };
  for (const char* text : endless) {
    OracleDataSet dataset(session_, "DsRapor");
    dataset.SQL().Add(text);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenError(dataset), "The query was stopped at its time limit of 1 s (QueryTimeout)")
        << text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1800)) << text;
    EXPECT_FALSE(dataset.Active());
  }
  OracleDataSet next(session_, "OraFolder");
  next.SQL().Add("select folder_name from rb_folder");
  next.Open();
  EXPECT_EQ(next.FieldByName("folder_name").AsString(), "Kök");
}

}  // namespace
}  // namespace kavrelin::oracle