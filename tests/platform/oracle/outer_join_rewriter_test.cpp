#include "platform/oracle/outer_join_rewriter.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/store_guard.h"

namespace kavrelin::oracle {
namespace {

struct RewriteCase {
  const char* oracle;
  const char* ansi;
};

TEST(OuterJoinRewriterTest, RewritesToAnsiJoinsWithOracleMeaning) {
  const RewriteCase cases[] = {
      // No mark: the text is left exactly as it was.
      {"select * from a, b where a.x = b.x", "select * from a, b where a.x = b.x"},
      {"select a.x from a, b where a.id = b.id(+)", "select a.x FROM a LEFT JOIN b ON a.id = b.id"},
      // The mark may stand on either side and hold blanks.
      {"select * from a, b where b.id ( + ) = a.id and a.k = 1",
       "select * FROM a LEFT JOIN b ON b.id  = a.id WHERE a.k = 1"},
      // A filter on the optional side that is marked belongs to its ON...
      {"select * from a, b where a.id = b.id(+) and b.kind(+) = 'X'",
       "select * FROM a LEFT JOIN b ON a.id = b.id AND b.kind = 'X'"},
      // ...and one that is not marked stays in WHERE, as Oracle reads it.
      {"select * from a, b where a.id = b.id(+) and b.kind = 'X'",
       "select * FROM a LEFT JOIN b ON a.id = b.id WHERE b.kind = 'X'"},
      // Unmarked tables keep their order as CROSS JOINs; marked ones follow
      // their dependencies, whatever their place in FROM.
      {"select * from b, c, a where b.id(+) = c.id and c.a = a.id",
       "select b.*, c.*, a.* FROM c CROSS JOIN a LEFT JOIN b ON b.id = c.id WHERE c.a = a.id"},
      {"select * from x, y, z where y.id = z.yid(+) and x.id = y.xid(+)",
       "select * FROM x LEFT JOIN y ON x.id = y.xid LEFT JOIN z ON y.id = z.yid"},
      // Schemas, aliases with AS, BETWEEN, variables and an ORDER BY tail.
      {"select * from adr.il il, adr.ilce as ic where ic.ilkodu(+) = il.ilkodu and "
       "il.ilkodu between 1 and 9 and il.x = :v order by 1",
       "select * FROM adr.il il LEFT JOIN adr.ilce as ic ON ic.ilkodu = il.ilkodu "
       "WHERE il.ilkodu between 1 and 9 AND il.x = :v order by 1"},
      {"select * from a, b where a.id = adr.b.id(+)",
       "select * FROM a LEFT JOIN b ON a.id = adr.b.id"},
      // A parenthesised AND is read by its parts, as Oracle reads it; one
      // that holds an OR stays whole.
      {"select * from a, b where (a.k = :v and b.id(+) = a.id)",
       "select * FROM a LEFT JOIN b ON b.id = a.id WHERE a.k = :v"},
      {"select * from a, b where ((b.id(+) = a.id) and (a.k = 1 or a.k = 2))",
       "select * FROM a LEFT JOIN b ON b.id = a.id WHERE (a.k = 1 or a.k = 2)"},
      // Each branch of a compound query is rewritten on its own.
      {"select a.x from a, b where a.id = b.id(+) union all select c.x from c where c.k = 1 order "
       "by 1",
       "select a.x FROM a LEFT JOIN b ON a.id = b.id union all select c.x from c where c.k = 1 "
       "order by 1"},
      // A bare * keeps Oracle's column order (FROM order) when the join
      // order changes; qualified stars are left alone.
      {"select distinct *, O.* from Ortak O, kurum k where k.no = o.kno(+)",
       "select distinct O.*, k.*, O.* FROM kurum k LEFT JOIN Ortak O ON k.no = o.kno"},
  };
  for (const RewriteCase& test_case : cases) {
    EXPECT_EQ(RewriteOuterJoins(test_case.oracle, Dialect::SQLite), test_case.ansi)
        << test_case.oracle;
  }
}

TEST(OuterJoinRewriterTest, PartnerQueryJoinsPersonAndInstitutionOptionally) {
  const std::string partner =
      "SELECT ORTAK.*,KISI.ADI,KISI.SOYADI,ORTAKKURUM.KURUMUNVANI FROM ADR.ORTAKLAR ORTAK, "
      "ADR.KISI KISI,ADR.KURUM KURUM,ADR.KURUM ORTAKKURUM \r\n"
      "WHERE  ORTAK.ORTAKKISINO =  KISI.KISINO(+) AND KURUM.KURUMNO = ORTAK.KURUMNO(+) AND "
      "ORTAKKURUM.KURUMNO(+) = ORTAK.ORTAKKURUMNO AND ORTAK.KURUMNO = :KURUMNO\r\n";
  EXPECT_EQ(RewriteOuterJoins(partner, Dialect::PostgreSQL),
            "SELECT ORTAK.*,KISI.ADI,KISI.SOYADI,ORTAKKURUM.KURUMUNVANI FROM ADR.KURUM KURUM "
            "LEFT JOIN ADR.ORTAKLAR ORTAK ON KURUM.KURUMNO = ORTAK.KURUMNO "
            "LEFT JOIN ADR.KISI KISI ON ORTAK.ORTAKKISINO =  KISI.KISINO "
            "LEFT JOIN ADR.KURUM ORTAKKURUM ON ORTAKKURUM.KURUMNO = ORTAK.ORTAKKURUMNO "
            "WHERE ORTAK.KURUMNO = :KURUMNO");
}

// Comments and quotes in every place a rewrite moves text: the output is
// made of the input's tokens, a line comment keeps its line break, and the
// member filter is never swallowed.
TEST(OuterJoinRewriterTest, CommentsAndQuotesStayWhatTheyWere) {
  const RewriteCase cases[] = {
      // A trailing comment on the marked condition's line: the WHERE that
      // follows it in the rewrite starts on a new line.
      {"select * from kurum k, ortak o where o.kurumno(+) = k.kurumno -- yorum\n"
       "and k.kurumno = :kno",
       "select * FROM kurum k LEFT JOIN ortak o ON o.kurumno = k.kurumno -- yorum\n"
       " WHERE k.kurumno = :kno"},
      {"select * from kurum k, ortak o where o.kurumno(+) = k.kurumno and k.kurumno = :kno -- "
       "yorum",
       "select * FROM kurum k LEFT JOIN ortak o ON o.kurumno = k.kurumno WHERE k.kurumno = :kno "
       "-- yorum\n"},
      // In the select list and before FROM.
      {"select k.a -- c1\nfrom k, o where k.id = o.id(+)",
       "select k.a -- c1\n FROM k LEFT JOIN o ON k.id = o.id"},
      // Between tables, inside a mark, and as the last word of a branch.
      {"select k.a from k /* a, b */, o where k.id = o.id ( /* + */ + ) union select 1 from x -- z",
       "select k.a FROM k /* a, b */ LEFT JOIN o ON k.id = o.id union select 1 from x -- z\n"},
      {"select k.a from k, o where k.id = o.id(+) -- c\nunion select 1 from x",
       "select k.a FROM k LEFT JOIN o ON k.id = o.id -- c\n union select 1 from x"},
      // Quotes that hold marks, keywords and comment openers are text.
      {"select '(+) -- where' from k, o where k.id = o.id(+) and o.n = 'a''b -- c'",
       "select '(+) -- where' FROM k LEFT JOIN o ON k.id = o.id WHERE o.n = 'a''b -- c'"},
      {"select \"x -- y\" from k, o where k.id = o.id(+)",
       "select \"x -- y\" FROM k LEFT JOIN o ON k.id = o.id"},
  };
  for (const RewriteCase& test_case : cases) {
    EXPECT_EQ(RewriteOuterJoins(test_case.oracle, Dialect::SQLite), test_case.ansi)
        << test_case.oracle;
  }
  // A quote left open would hide or reveal a mark depending on who reads it.
  EXPECT_THROW(
      RewriteOuterJoins("select * from k, o where k.id = o.id(+) and \"x = 1", Dialect::SQLite),
      OracleError);
  EXPECT_THROW(RewriteOuterJoins("select \"(+) from k, o where k.id = o.id", Dialect::SQLite),
               OracleError);
}

TEST(OuterJoinRewriterTest, RejectsWhatOracleRejectsOrCannotBeRewritten) {
  const char* const rejected[] = {
      "select * from a, b where a.id = b.id(+) or a.k = 1",
      "select * from a, b where (a.id = b.id(+) or a.k = 1)",
      "select * from a, b where (a.k = 1 and a.id = b.id(+) or a.k = 2)",
      "select * from a, b where not (a.k <> :v and b.id(+) = a.id)",
      "select * from a, b where b.id(+) = (select max(c.id) from c where c.k = a.k)",
      "select * from a, b where b.id(+) in (1, 2) and a.id = b.id(+)",
      "select * from a, b where a.id(+) = b.id(+)",
      "select * from a, b, c where a.id = b.id(+) and c.id(+) = b.x(+)",
      "select * from a, b where a.id(+) = b.id and b.id(+) = a.id",
      "select * from a join b on a.id = b.id where a.x = b.x(+)",
      "select * from a, (select * from b) b where a.id = b.id(+)",
      "select * from a, b where a.id = id(+)",
      "select * from a, b where a.id = c.id(+)",
      "select nvl(b.x(+), 0) from a, b where a.id = b.id",
      "update a set x = 1 where a.id = b.id(+)",
      "(select * from a, b where a.id = b.id(+)) union select * from c",
      "select * from a a, b a where a.id = a.x(+)",
  };
  for (const char* sql : rejected)
    EXPECT_THROW(RewriteOuterJoins(sql, Dialect::SQLite), OracleError) << sql;
}

// Fragments shuffled into texts of every shape: each must give a text or an
// OracleError, never anything else (the sanitizer build watches the indices).
TEST(OuterJoinRewriterTest, AnyTokenSoupGivesATextOrAnOracleError) {
  const char* const fragments[] = {
      "select", "*",  "from", "where",   "and",    "or",   "in", "(",   ")",     "(+)",
      "a",      "b.", ".x",   "a.x",     "b.y(+)", "=",    ",",  "'s'", "\"q\"", ":v",
      "--c\n",  "/*", "*/",   "between", "union",  "join", "as", ";",   " "};
  const size_t count = sizeof(fragments) / sizeof(fragments[0]);
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    // Half of them reach the WHERE clause, where the rewriter does most.
    std::string sql = round % 2 == 0 ? "select * from a, b b where a.x = b.y(+) and " : "";
    const int length = 1 + round % 17;
    for (int index = 0; index < length; ++index) {
      seed = seed * 1103515245U + 12345U;
      sql += fragments[(seed >> 8) % count];
      sql += ' ';
    }
    try {
      RewriteOuterJoins(sql, Dialect::SQLite);
      AdaptStatement(sql, Dialect::SQLite);
    } catch (const OracleError&) {
    }
  }
}

TEST(DialectAdapterTest, AdaptsOnlyWhatTheDataSourceNeeds) {
  const std::string sql =
      "select t.rowid, 'x.rowid' /* ? */ from t, u where t.id = u.id(+) and t.k = :k";
  PositionalStatement oracle = AdaptStatement(sql, Dialect::Oracle);
  EXPECT_EQ(oracle.sql,
            "select t.rowid, 'x.rowid' /* ? */ from t, u where t.id = u.id(+) and t.k = ?");
  PositionalStatement sqlite = AdaptStatement(sql, Dialect::SQLite);
  EXPECT_EQ(sqlite.sql,
            "select t.rowid, 'x.rowid'   FROM t LEFT JOIN u ON t.id = u.id WHERE t.k = ?");
  PositionalStatement postgres = AdaptStatement(sql, Dialect::PostgreSQL);
  EXPECT_EQ(postgres.sql,
            "select t.ctid, 'x.rowid'   FROM t LEFT JOIN u ON t.id = u.id WHERE t.k = ?");
  EXPECT_EQ(postgres.markers, std::vector<std::string>{"K"});
  EXPECT_EQ(RewriteRowid("select rowid, \"T\".ROWID from t", Dialect::PostgreSQL),
            "select rowid, \"T\".ctid from t");
}

TEST(DialectAdapterTest, DialectFromTheDbmsName) {
  EXPECT_EQ(DialectFromDbmsName("Oracle"), Dialect::Oracle);
  EXPECT_EQ(DialectFromDbmsName("SQLite"), Dialect::SQLite);
  EXPECT_EQ(DialectFromDbmsName("PostgreSQL"), Dialect::PostgreSQL);
  EXPECT_EQ(DialectFromDbmsName(""), Dialect::Other);
}

}  // namespace
}  // namespace kavrelin::oracle
