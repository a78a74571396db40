#include "platform/oracle/read_only_session.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kavrelin::oracle
