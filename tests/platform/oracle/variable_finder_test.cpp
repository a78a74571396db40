/*
 * Checks the two readings of :name variables in SQL text. FindVariables lists the distinct names,
 * while ToPositionalMarkers rewrites the text with ? markers and returns the names to bind in
 * marker order. Both depend on the dialect, since its quoting decides which colons are code, and
 * both report text they cannot accept as an OracleError.
 */
#include "platform/oracle/variable_finder.h"

#include <gtest/gtest.h>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

struct FinderCase {
  const char* sql;
  std::vector<std::string> names;
};

TEST(VariableFinderTest, FindsDistinctNamesInOrderSkippingQuotesAndComments) {
  // Names come back in upper case without the colon, and repeats are dropped after folding: :B,
  // :a, :b gives B, A. Folding touches ASCII letters alone, so in the Çarş1 row a and r change but
  // the two bytes of ş do not.
  const FinderCase cases[] = {
      {"select * from t where a = :kurumno", {"KURUMNO"}},
      {"where a = :B and c = :a and d = :b", {"B", "A"}},
      {"x = :a$1 and y = :b#2 and z = :_c", {"A$1", "B#2", "_C"}},
      {"x = :\xC3\x87"
       "ar\xC5\x9F"
       "1",
       {"\xC3\x87"
        "AR\xC5\x9F"
        "1"}},  // Çarş1: bytes above 127 are name characters
      {"x = ':no' and y = :yes", {"YES"}},
      {"x = 'it''s :no' and y = :yes", {"YES"}},
      {"x = 1 /* :no */ and y = :yes -- :no\n and z = :z", {"YES", "Z"}},
      {"x = :1 and y = :2", {"1", "2"}},
      {"x := 1 and y = : z and t = ':'", {}},
      {"x = \":q\" and y = q'[:no]' and z = :z", {"Z"}},  // Oracle's quoted name and q-quote
      {"x = '-- not a comment' and y = :v", {"V"}},
      {"", {}},
  };
  for (const FinderCase& test_case : cases) {
    EXPECT_EQ(FindVariables(test_case.sql), test_case.names) << test_case.sql;
  }
  // Each dialect's own quotes: SQLite's back-quoted and bracketed names.
  EXPECT_EQ(FindVariables("select `:a`, [:b], :c from t", Dialect::SQLite),
            std::vector<std::string>{"C"});
  // The apostrophe opens a string that never closes, so the call throws instead of guessing
  // whether :no is a variable.
  EXPECT_THROW(FindVariables("unterminated ' :no"), OracleError);
}

TEST(VariableFinderTest, RewritesEveryOccurrenceToAMarker) {
  PositionalStatement statement = ToPositionalMarkers(
      "select :a, ':a' from t where x = :A /* :a */ and y = :b", Dialect::Oracle);
  EXPECT_EQ(statement.sql, "select ?, ':a' from t where x = ? /* :a */ and y = ?");
  // Unlike FindVariables, this list keeps repeats: each ? needs its own entry, so :a and :A both
  // yield A. The quoted and commented :a yield none.
  EXPECT_EQ(statement.markers, (std::vector<std::string>{"A", "A", "B"}));
}

TEST(VariableFinderTest, DropsCommentsWhenAsked) {
  MarkerOptions sqlite{.drop_comments = true};
  EXPECT_EQ(ToPositionalMarkers("select 1 -- what?\nfrom t /* ? */ where a = :a;  ",
                                Dialect::SQLite, sqlite)
                .sql,
            "select 1  \nfrom t   where a = ?");
  EXPECT_EQ(ToPositionalMarkers("select ';' from t", Dialect::SQLite, sqlite).sql,
            "select ';' from t");
  EXPECT_EQ(ToPositionalMarkers("  -- nothing", Dialect::SQLite).sql, "  -- nothing");
}

// One query per execute, read the way the database reads it: each row a
// text that some other reading would take for a single SELECT.
TEST(VariableFinderTest, RunsOneQueryAndNothingElse) {
  struct Refused {
    Dialect dialect;
    const char* sql;
  };
  // In the second row PostgreSQL ends the string at E'\'', leaving DELETE as code; a reader
  // ignoring the backslash would take '' as an escaped quote and see one long string up to the
  // last apostrophe. The last three rows already hold parameters, which would have no entry in the
  // markers list: ? beside :b makes two markers for one name.
  const Refused refused[] = {
      {Dialect::SQLite, "select 1; delete from t"},
      {Dialect::PostgreSQL, "select E'\\''; DELETE FROM adr.kurum; COMMIT; --'"},
      {Dialect::PostgreSQL, "select $$;$$; delete from t"},
      {Dialect::Oracle, "select q'[;]' from dual; delete from t"},
      {Dialect::SQLite, "delete from t where kurumno = :k"},
      {Dialect::PostgreSQL, "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"},
      {Dialect::Oracle, "commit"},
      {Dialect::SQLite, "select * from t where a = ? and b = :b"},
      {Dialect::SQLite, "select * from t where a = @a"},
      {Dialect::PostgreSQL, "select * from t where a = $1"},
  };
  for (const Refused& row : refused) {
    EXPECT_THROW(ToPositionalMarkers(row.sql, row.dialect), OracleError) << row.sql;
  }
  EXPECT_EQ(ToPositionalMarkers("with x as (select 1) select * from x;", Dialect::SQLite).sql,
            "with x as (select 1) select * from x");
  // The cast operator :: is read as one symbol, so ::text does not become a variable.
  EXPECT_EQ(ToPositionalMarkers("select a::text from t where b = :b", Dialect::PostgreSQL).sql,
            "select a::text from t where b = ?");
}

}  // namespace
}  // namespace kavrelin::oracle
