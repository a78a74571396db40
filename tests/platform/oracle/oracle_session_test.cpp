#include "platform/oracle/oracle_session.h"

#include <gtest/gtest.h>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::oracle {
namespace {

class OracleSessionTest : public ::testing::Test {
 protected:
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

  std::string OpenError(OracleDataSet& dataset) {
    try {
      dataset.Open();
    } catch (const OracleError& error) {
      return error.what();
    }
    return "(opened)";
  }

  testing::SqliteStore store_;
  OracleSession session_;
};

TEST_F(OracleSessionTest, LogOnConnectsRunsAfterLogOnAndLogOffClosesDatasets) {
  OracleDataSet folders(session_, "OraFolder");
  folders.SQL().Add("select * from rb_folder");
  EXPECT_EQ(OpenError(folders), "Not logged on");
  int after_logon = 0;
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
  session_.SetConnected(true);
  EXPECT_EQ(after_logon, 2);
  session_.LogOn();  // ends the connection first: its datasets close, then reopen
  EXPECT_EQ(after_logon, 3);
  EXPECT_TRUE(folders.Active());
}

TEST_F(OracleSessionTest, AnExceptionFromAfterLogOnLeavesTheSessionConnected) {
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
    EXPECT_EQ(message.find("Gizli"), std::string::npos) << message;
  }
  EXPECT_FALSE(session_.Connected());
}

TEST_F(OracleSessionTest, AttachesEverySchemaFileReadOnly) {
  store_.Execute("main", "create table x (y)");  // SQLite's own schema name: not attached
  session_.LogOn();
  OracleDataSet query(session_, "q");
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
    if (std::string(sql).find(":ID") != std::string::npos) {
      dataset.DeclareVariable("ID", VariableType::Integer);
      dataset.SetVariable("ID", 0);
    }
    const std::string error = OpenError(dataset);
    EXPECT_NE(error.find(expected), std::string::npos) << sql << ": " << error;
  }
}

}  // namespace
}  // namespace kavrelin::oracle
