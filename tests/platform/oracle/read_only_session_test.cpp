#include "platform/oracle/read_only_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

// Oracle is not reachable here: what its sessions are told is checked as
// data (and its transactions' sequence in session_transaction_test.cpp).
// PostgreSQL and SQLite are also run against real servers (the postgres and
// store guard tests).
TEST(ReadOnlySessionTest, EachDialectIsToldToStayReadOnly) {
  const ReadOnlySetup oracle = ReadOnlySessionSetup(Dialect::Oracle);
  EXPECT_TRUE(oracle.session_statements.empty());
  EXPECT_TRUE(oracle.autocommit_off);
  EXPECT_EQ(oracle.transaction_statements, std::vector<std::string>{"SET TRANSACTION READ ONLY"});

  const ReadOnlySetup postgres = ReadOnlySessionSetup(Dialect::PostgreSQL);
  EXPECT_EQ(postgres.session_statements,
            std::vector<std::string>{"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"});
  EXPECT_TRUE(postgres.autocommit_off);
  EXPECT_TRUE(postgres.transaction_statements.empty());  // read-only as a session default

  const ReadOnlySetup sqlite = ReadOnlySessionSetup(Dialect::SQLite);
  EXPECT_FALSE(sqlite.autocommit_off);  // query_only and read-only files instead
  EXPECT_TRUE(sqlite.session_statements.empty());
  EXPECT_TRUE(ReadOnlySessionSetup(Dialect::Other).autocommit_off);
}

// What a PostgreSQL session checks before each query, without a server: the
// settings and their values written out, the query that reads them, and a
// row whose any one value differs refused with that setting's name.
TEST(ReadOnlySessionTest, EveryReadingSettingIsCheckedTheLastOneToo) {
  const std::vector<ReadingSetting> settings = ReadingSettings(Dialect::PostgreSQL);
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_STREQ(settings[0].name, "standard_conforming_strings");
  EXPECT_STREQ(settings[0].value, "on");
  EXPECT_STREQ(settings[1].name, "client_encoding");
  EXPECT_STREQ(settings[1].value, "UTF8");
  EXPECT_TRUE(ReadingSettings(Dialect::SQLite).empty());
  EXPECT_EQ(ReadingSettingsQuery(settings),
            "SELECT pg_catalog.current_setting('standard_conforming_strings'), "
            "pg_catalog.current_setting('client_encoding')");

  EXPECT_NO_THROW(CheckReadingValues(settings, {{"on", "UTF8"}}));
  const struct {
    std::vector<std::vector<std::string>> rows;
    const char* message;
  } refused[] = {
      {{{"off", "UTF8"}}, "standard_conforming_strings was changed to 'off' (it must be on)"},
      {{{"on", "SQL_ASCII"}}, "client_encoding was changed to 'SQL_ASCII' (it must be UTF8)"},
      {{{"on"}}, "standard_conforming_strings was changed to ''"},
      {{}, "standard_conforming_strings was changed to ''"},
  };
  for (const auto& entry : refused) {
    try {
      CheckReadingValues(settings, entry.rows);
      ADD_FAILURE() << entry.message;
    } catch (const OracleError& error) {
      EXPECT_NE(std::string(error.what()).find(entry.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace kavrelin::oracle
