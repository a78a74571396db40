// The rewrite of Oracle's functions on the lexer's tokens: only calls are
// rewritten, never text inside a string, a quoted name or a comment, and
// what the layer cannot give its Oracle meaning is refused with the call's
// name. (The results on each store: oracle_function_cases.h.)
#include "platform/oracle/oracle_functions.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

TEST(OracleFunctionsTest, OnlyCallsAreRewritten) {
  const struct {
    const char* sql;
    const char* sqlite;
    const char* postgres;
  } cases[] = {
      {"SELECT NVL(A, 0) FROM T", "SELECT coalesce((A), ( 0)) FROM T",
       "SELECT coalesce((A), ( 0)) FROM T"},
      // Strings, quoted names, qualified names and bare words stay.
      {"SELECT 'NVL(A, 0) SYSDATE', \"NVL\", x.NVL(1), LENGTH FROM T",
       "SELECT 'NVL(A, 0) SYSDATE', \"NVL\", x.NVL(1), LENGTH FROM T",
       "SELECT 'NVL(A, 0) SYSDATE', \"NVL\", x.NVL(1), LENGTH FROM T"},
      // A comment inside a call cannot reach past it: it is dropped.
      {"SELECT nvl(A -- ,\n, B) FROM T", "SELECT coalesce((A  \n), ( B)) FROM T",
       "SELECT coalesce((A  \n), ( B)) FROM T"},
      {"SELECT SYSDATE FROM DUAL", "SELECT datetime('now', 'localtime')  ",
       "SELECT LOCALTIMESTAMP(0)  "},
      {"SELECT DECODE(K, 1, 'bir', 'başka') FROM T",
       "SELECT (CASE WHEN (K) IS ( 1) THEN ( 'bir') ELSE ( 'başka') END) FROM T",
       "SELECT (CASE WHEN (K) IS NOT DISTINCT FROM ( 1) THEN ( 'bir') ELSE ( 'başka') END) FROM "
       "T"},
      // A variable repeated by a rewrite is bound at each place.
      {"SELECT NVL2(:KURUMNO, 1, 0) FROM T",
       "SELECT (CASE WHEN (:KURUMNO) IS NOT NULL THEN ( 1) ELSE ( 0) END) FROM T",
       "SELECT (CASE WHEN (:KURUMNO) IS NOT NULL THEN ( 1) ELSE ( 0) END) FROM T"},
      {"SELECT TO_CHAR(D, 'DD.MM.YY') FROM T",
       "SELECT (strftime('%d.%m.', (D)) || substr(strftime('%Y', (D)), 3, 2)) FROM T",
       "SELECT to_char((D), E'DD.MM.YY') FROM T"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(RewriteOracleFunctions(test.sql, Dialect::SQLite), test.sqlite) << test.sql;
    EXPECT_EQ(RewriteOracleFunctions(test.sql, Dialect::PostgreSQL), test.postgres) << test.sql;
    EXPECT_EQ(RewriteOracleFunctions(test.sql, Dialect::Oracle), test.sql);
  }
}

TEST(OracleFunctionsTest, WhatCannotKeepItsMeaningIsRefusedByName) {
  const struct {
    const char* sql;
    const char* error;
  } cases[] = {
      {"SELECT NVL(A) FROM T", "ORA-00909: invalid number of arguments (NVL)"},
      {"SELECT DECODE(A, 1) FROM T", "ORA-00909: invalid number of arguments (DECODE)"},
      {"SELECT TO_CHAR(D, 'Month YYYY') FROM T",
       "TO_CHAR: the format 'Month YYYY' is not one this store can follow: it takes DD, MM, "
       "YYYY, YY, HH24, MI and SS, with . , / - : ; and blanks between them"},
      {"SELECT TO_DATE('01.02.24') FROM T",
       "TO_DATE: give the format as a quoted text (TO_DATE(text, 'DD.MM.YYYY')); without it the "
       "text is read by the session's NLS_DATE_FORMAT"},
      {"SELECT TRUNC(D, 'Q') FROM T",
       "TRUNC: the format 'Q' is not one this store can follow: it takes DD, MM (MON, MONTH) and "
       "YYYY (YEAR)"},
      {"SELECT INSTR(S, 'a', 1, 2) FROM T",
       "INSTR with a start position or an occurrence is not adapted: use INSTR(text, sought)"},
  };
  for (const auto& test : cases) {
    try {
      RewriteOracleFunctions(test.sql, Dialect::SQLite);
      ADD_FAILURE() << test.sql << ": rewritten";
    } catch (const OracleError& error) {
      EXPECT_STREQ(error.what(), test.error);
    }
  }
  // A text whose calls would repeat their arguments beyond all measure.
  std::string nested = "X";
  for (int level = 0; level < 12; ++level) nested = "DECODE(" + nested + ", 1, 2, 3, 4, 5)";
  EXPECT_THROW(RewriteOracleFunctions("SELECT " + nested + " FROM T", Dialect::SQLite),
               OracleError);
  std::string deep = "X";
  for (int level = 0; level < 300; ++level) deep = "NVL(" + deep + ", 0)";
  EXPECT_THROW(RewriteOracleFunctions("SELECT " + deep + " FROM T", Dialect::PostgreSQL),
               OracleError);
}

}  // namespace
}  // namespace kavrelin::oracle
