/*
 * Pins how a store path becomes a read-only SQLite URI, and which statements AdaptStatement
 * refuses by throwing OracleError before they could run.
 */
#include "platform/oracle/sqlite_store_guard.h"

#include <gtest/gtest.h>

#include "platform/oracle/oracle_error.h"
#include "platform/oracle/store_guard.h"

namespace kavrelin::oracle {
namespace {

TEST(SqliteStoreGuardTest, ReadOnlyUrisEscapeWhatAUriWouldRead) {
  EXPECT_EQ(ReadOnlyUri("/store/adr.db"), "file:/store/adr.db?mode=ro");
  // Left bare, ? would start the query and # the fragment, cutting the path short; the space stays
  // as it is.
  EXPECT_EQ(ReadOnlyUri("/a b/100%?#.db"), "file:/a b/100%25%3F%23.db?mode=ro");
  // A drive path gains a leading slash, and its backslashes become slashes.
  EXPECT_EQ(ReadOnlyUri("C:\\Oda\\Şube\\uye.db"), "file:/C:/Oda/Şube/uye.db?mode=ro");
}

TEST(SqliteStoreGuardTest, RefusesStoreChangesOnSqliteOnly) {
  const char* const refused[] = {
      "ATTACH DATABASE 'x.db' AS x",
      "detach x",
      "PRAGMA query_only=0",
      "select * from pragma_table_info('t')",
      "select load_extension('/tmp/x.so')",
      "select 1; pragma query_only = 0",
      "select * from \"pragma_table_info\"('t')",
      "select [load_extension]('/tmp/x.so')",
  };
  for (const char* sql : refused)
    EXPECT_THROW(AdaptStatement(sql, Dialect::SQLite), OracleError) << sql;
  // The same words pass as a string, a quoted column name or a comment.
  EXPECT_NO_THROW(AdaptStatement("select 'pragma', \"attach\" from t -- detach", Dialect::SQLite));
  EXPECT_NO_THROW(AdaptStatement("select attachment from t", Dialect::SQLite));
  EXPECT_NO_THROW(AdaptStatement("select pragma from x", Dialect::Oracle));
}

}  // namespace
}  // namespace kavrelin::oracle
