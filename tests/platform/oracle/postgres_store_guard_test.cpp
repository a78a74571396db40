/*
 * Puts SQL texts through the PostgreSQL lexer and the store's guard and compares each outcome with
 * an expected sentence. Verdict turns the guard's throw or plain return into one string, so
 * refused and allowed queries share one table and one comparison. The test opens no connection.
 */
#include "platform/oracle/postgres_store_guard.h"

#include <gtest/gtest.h>

#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

std::string Verdict(const std::string& sql) {
  try {
    // Lexing is inside the try too, so an OracleError from either call becomes the verdict.
    CheckPostgresStoreText(Lex(sql, Dialect::PostgreSQL));
  } catch (const OracleError& error) {
    return error.what();
  }
  return "allowed";
}

// A call is a name before an argument list, whatever lies between them; a
// name in a string or a comment, or without a list (a column), is no call.
TEST(PostgresStoreGuardTest, RefusesCallsOfFunctionsWithEffectsHoweverWritten) {
  // The name that follows is expected in lower case and without its schema: "PG_SLEEP" and
  // pg_catalog . pg_sleep both give pg_sleep.
  const std::string refused = "The report store does not allow the function ";
  const struct {
    const char* sql;
    // Owns its text: a const char* would outlive the joined temporaries.
    std::string verdict;
  } cases[] = {
      {"select pg_sleep (1)", refused + "pg_sleep in a query"},
      {"select pg_catalog . pg_sleep/* c */(1)", refused + "pg_sleep in a query"},
      {"select \"PG_SLEEP\"(1)", refused + "pg_sleep in a query"},
      {"select x from lo_import('/etc/passwd') as x", refused + "lo_import in a query"},
      {"select PG_ADVISORY_UNLOCK_ALL()", refused + "pg_advisory_unlock_all in a query"},
      {"select nextval('s')", refused + "nextval in a query"},
      {"select U&\"pg\\005fsleep\"(1)",
       "The report store does not allow a function named with Unicode escapes "
       "(U&\"pg\\005fsleep\") "
       "in a query"},
      {"select U&\"pg!005fsleep\" UESCAPE '!' (1)",
       "The report store does not allow a function named with Unicode escapes (U&\"pg!005fsleep\") "
       "in a query"},
      {"select current_setting('DateStyle'), 'pg_sleep(1)', set_config from t -- pg_sleep(1)",
       "allowed"},
      {"select \"set_config\" from t where lo = 1", "allowed"},
      {"select U&\"d\\0061ta\" from t", "allowed"},
  };
  // Whole messages are compared, so rewording a refusal fails here.
  for (const auto& entry : cases) EXPECT_EQ(Verdict(entry.sql), entry.verdict) << entry.sql;
}

}  // namespace
}  // namespace kavrelin::oracle
