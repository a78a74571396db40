// The fast fetch path against the reference path on the SQLite store: a
// table of edge values per field type, and a result of many rows whose long
// values fall anywhere in a block.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/oracle/odbc_locale.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_session.h"
#include "platform/oracle/sqlite_literals.h"
#include "tests/platform/oracle/fetch_paths.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::oracle {
namespace {

std::string Repeat(const std::string& text, int count) {
  std::string result;
  for (int index = 0; index < count; ++index) result += text;
  return result;
}

class FetchPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string long_digits = Repeat("1234567890", 6);
    const std::string long_text = Repeat("ğüşiöçİ", 60);
    store_.Execute(
        "rapor",
        "create table e_number (k INTEGER, v NUMBER);"
        "insert into e_number values (1, '12'), (2, 12.0), (3, '1.2E1'), (4, '012'),"
        " (5, -0.5), (6, '-0'), (7, -0.0), (8, 0.000), (9, 1e-7), (10, 1e300),"
        " (11, 9223372036854775807), (12, -9223372036854775808), (13, '12,50'), (14, 'abc'),"
        " (15, ''), (16, null), (17, '" +
            long_digits + "'), (18, '" + long_text +
            "'), (19, 0.1 + 0.2), (20, 137.0), (21, ' 12'), (22, '1,5.0'), (23, 1.5),"
            " (24, -123.456), (25, '-.50'), (26, '+7'), (27, 100);"
            "create table e_integer (k INTEGER, v NUMBER(10));"
            "insert into e_integer values (1, 0), (2, -1), (3, 2147483647), (4, '007'),"
            " (5, 'abc'), (6, null), (7, 2.5), (8, -2147483648);"
            "create table e_date (k INTEGER, v DATE);"
            "insert into e_date values (1, '2024-01-05'), (2, '2024-01-05 00:00:00'),"
            " (3, '2024-01-05T10:30'), (4, '2024-01-05 10:30:15.250'),"
            " (5, '2024-01-05T10:30:15'), (6, '2024-13-05'), (7, '05.01.2024'),"
            " (8, '+024-01-05'), (9, '2024-01-05 10:30:15.'), (10, '" +
            Repeat("2024-01-05 ", 10) +
            "'), (11, null), (12, ''), (13, '9999-12-31 23:59:60'), (14, '0000-01-01'),"
            " (15, '2024-02-30 24:00:00'), (16, ' 2024-01-05'), (17, '2024-01-05 10:30'),"
            " (18, '2024-01-05 10:30:15Z'), (19, 20240105), (20, '2024-1-5');"
            "create table e_text (k INTEGER, v VARCHAR2(10));"
            "insert into e_text values (1, 'Şükrü Çağ   '), (2, '" +
            long_text +
            "'), (3, '   '), (4, ''), (5, null), (9, 'a' || char(9) || 'b '),"
            " (11, 'İı Ğğ Öö Üü Şş Çç'), (12, 42), (13, 1.5);"
            "create table e_malformed (k INTEGER, v VARCHAR2(10), m CLOB);"
            "insert into e_malformed (k, v) values (1, cast(x'C328' as text)),"
            " (2, cast(x'C59E61E282' as text)), (3, cast(x'EDA080' as text)),"
            " (4, cast(x'F4908080' as text)), (5, cast(x'C0AF' as text)),"
            " (6, char(119070) || ' nota'), (7, 'ok');"
            "update e_malformed set m = v;"
            "create table e_memo (k INTEGER, v CLOB);"
            "insert into e_memo values (1, '" +
            Repeat("Şablon satırı\n", 800) +
            "'), (2, ''), (3, null), (4, 'son  '),"
            // A template of 2 MiB, read in place across blocks, before the others.
            " (0, replace(hex(zeroblob(120000)), '00', 'Şablon satırı ' || char(10)));"
            "create table e_blob (k INTEGER, v BLOB);"
            "insert into e_blob values (1, x'00FF10'), (2, zeroblob(5000)), (3, null), (4, x'');");
    store_.Execute(
        "rapor",
        "create table many (id NUMBER(10), tutar NUMBER, kayit DATE, unvan VARCHAR2(12),"
        " notlar CLOB);"
        "insert into many with recursive c(x) as (select 1 union all select x + 1 from c"
        " where x < 350) select x, case when x % 41 = 0 then '" +
            long_digits +
            "' else x / 4.0 end,"
            " case when x % 3 = 0 then '2024-01-05' else '2024-01-05 10:' || (10 + x % 50) ||"
            " ':00' end, case when x % 37 = 0 then '" +
            long_text +
            "' when x % 5 = 0 then null else 'Üye ' || x || '  ' end,"
            " case when x % 7 = 0 then 'not ' || x end from c");
    session_.SetLogonDatabase(store_.DataSourceName());
    session_.LogOn();
  }

  testing::SqliteStore store_;
  OracleSession session_;
};

TEST_F(FetchPathTest, EdgeValuesOfEveryTypeReadTheSameOnBothPaths) {
  for (const char* table : {"e_number", "e_integer", "e_date", "e_text", "e_memo", "e_blob"}) {
    const std::string sql = std::string("select k, v from ") + table + " order by k";
    FetchedRows rows = ExpectSameOnBothPaths(session_, sql);
    EXPECT_GT(rows.rows.size(), 3U) << table;
    ExpectSameOnBothPaths(session_, sql, false);
  }
  // A few of the reference values, so that both paths cannot agree on a
  // wrong one.
  FetchedRows numbers = FetchThrough(session_,
                                     "select v from e_number where k in (3, 7, 13, 20)"
                                     " order by k",
                                     false, true, true);
  ASSERT_EQ(numbers.rows.size(), 4U);
  EXPECT_EQ(numbers.rows[0][0].text, "12");
  EXPECT_EQ(numbers.rows[1][0].text, "0");
  EXPECT_EQ(numbers.rows[2][0].text, "12.5");
  EXPECT_EQ(numbers.rows[3][0].text, "137");
  FetchedRows texts = FetchThrough(session_, "select v from e_text where k = 1", false, true, true);
  ASSERT_EQ(texts.rows.size(), 1U);
  EXPECT_EQ(texts.rows[0][0].text, "Şükrü Çağ");
}

// Text that the store holds as malformed UTF-8. The reference path gets it
// through the driver manager's conversion, which mangles it (the whole value
// read as Latin-1, a byte dropped, a code point past U+10FFFF folded to
// U+10000, an overlong "/" lost); the fast path reads the driver's UTF-8 and
// gives U+FFFD for each malformed sequence, as the library's codec does.
TEST_F(FetchPathTest, MalformedTextGetsReplacementCharactersOnTheFastPath) {
  const bool narrow_is_utf8 = [] {
    UnicodeConversionScope conversion;  // as the dataset reads
    return NarrowOdbcTextIsUtf8();
  }();
  if (!narrow_is_utf8) {
    GTEST_SKIP() << "text is read as UTF-16 here (Windows), through the same conversion as the"
                    " reference path";
  }
  const std::string replacement = "\xEF\xBF\xBD";
  FetchedRows rows =
      FetchThrough(session_, "select v, m from e_malformed order by k", false, true, true);
  const std::vector<std::string> expected = {replacement + "(",
                                             "Şa" + replacement + replacement,
                                             replacement,                // an encoded surrogate
                                             replacement,                // beyond U+10FFFF
                                             replacement + replacement,  // an overlong "/"
                                             "\xF0\x9D\x84\x9E nota",
                                             "ok"};
  ASSERT_EQ(rows.rows.size(), expected.size());
  for (size_t row = 0; row < expected.size(); ++row) {
    EXPECT_EQ(rows.rows[row][0].text, expected[row]) << "row " << row;  // a bound buffer
    EXPECT_EQ(rows.rows[row][1].text, expected[row]) << "row " << row;  // read with SQLGetData
  }
}

TEST_F(FetchPathTest, LongValuesAnywhereInABlockReadWhole) {
  ExpectSameOnBothPaths(session_, "select * from many order by id");
  ExpectSameOnBothPaths(session_, "select id, unvan, tutar, kayit from many order by id desc");
}

// On SQLite the fast path writes variables into the text as literals; each
// query must mean what it means with the values bound.
TEST_F(FetchPathTest, VariablesAsLiteralsMeanWhatBoundValuesMean) {
  struct Values {
    std::optional<int> number;
    std::optional<std::string> text;
  };
  const Values values[] = {{0, "1"},
                           {-5, "it's"},
                           {2147483647, "Şükrü Çağ"},
                           {-2147483648, "--x /* ? */"},
                           {std::nullopt, std::nullopt},
                           {7, ""},
                           {1, "  12 "},
                           {2, "'; select 1; --"},
                           {3, std::string("a\0b", 3)},   // bound: no literal holds a NUL
                           {4, "\xF0\x9D\x84\x9E nota"},  // bound: beyond 16 bits
                           {5, "%ı%"}};
  const char* const queries[] = {
      "select typeof(:N) as tn, :N as n, :N+1 as p, 5-:N as d, -:N as m, typeof(:S) as ts,"
      " :S as s, :S || 'x' as c, length(:S) as l, :S = '1' as e, :S = 1 as e1, :S > 5 as g,"
      " coalesce(:N, 'yok') as z from e_integer where k = 1",
      "select k, v from e_integer where v = :N or v = :S or :N is null order by k",
      "select k, v from e_number where v > :N order by k limit :N",
      "select k, v from e_integer order by :N, k",
      "select count(*) as n, :N as g from e_text where v like :S group by :N",
      "select k from e_text where v = :S or k in (:N, :N + 1) order by k",
      // Columns of their own, so that the values go into the text as
      // literals, and the value's type and affinity tested where it is used.
      "select k, v from e_text where typeof(:N) = 'integer' and k = 1"
      " or typeof(:S) = 'text' and k = 2 or length(:S) = k or v = :S || '' order by k",
      "select k, v from e_number where v = :N - 1 or v = -:N or v = :S or v < :S order by k",
      "select k, v from e_integer where v between :N and :S or :N is null and k = 6 order by k"};
  for (const Values& value : values) {
    auto setup = [&value](OracleDataSet& dataset) {
      dataset.DeclareVariable("N", VariableType::Integer);
      dataset.DeclareVariable("S", VariableType::String);
      if (value.number) dataset.SetVariable("N", *value.number);
      if (value.text) dataset.SetVariable("S", *value.text);
    };
    for (const char* query : queries) ExpectSameOnBothPaths(session_, query, true, setup);
  }
}

TEST(SqliteLiteralTest, TextQuotedByTheStoreRuleOrLeftToBinding) {
  EXPECT_EQ(SqliteTextLiteral("it's", false), "'it''s'");
  EXPECT_EQ(SqliteTextLiteral("a'", false), "'a'''");
  EXPECT_EQ(SqliteTextLiteral("Şükrü", true), "'Şükrü'");
  EXPECT_EQ(SqliteTextLiteral("Şükrü", false), std::nullopt);  // a code page on the way
  EXPECT_EQ(SqliteTextLiteral(std::string("a\0b", 3), true), std::nullopt);
  EXPECT_EQ(SqliteTextLiteral("\xF0\x9D\x84\x9E", true), std::nullopt);
  VariableList variables;
  variables.Declare("N", VariableType::Integer);
  variables.Set("N", -5);
  PositionalStatement statement{"select x-? from t where y = '?'", {"N"}};
  EXPECT_EQ(SqliteTextWithLiterals(statement, variables, true),
            "select x- (-5+0)  from t where y = '?'");
  for (const char* text : {"select ?, ? from t", "select [a?] from t", "select @p, ? from t",
                           "select $p, ? from t", "select `?` from t"}) {
    EXPECT_EQ(SqliteTextWithLiterals(PositionalStatement{text, {"N"}}, variables, true),
              std::nullopt)
        << text;
  }
  EXPECT_EQ(SqliteTextWithLiterals(PositionalStatement{"select ?", {"M"}}, variables, true),
            std::nullopt);  // undeclared: binding reports it
}

#if defined(KAVRELIN_HEAP_IN_USE)

// An on-demand dataset whose query binds a member number holds its first
// row at open, not the whole result: the heap after the open stays small
// on the fast path, while binding the value makes the SQLite driver read
// every row at execute.
TEST_F(FetchPathTest, ABoundQueryStreamsOnDemand) {
  store_.Execute("rapor",
                 "create table buyuk (kurumno NUMBER(10), unvan VARCHAR2(200));"
                 "insert into buyuk with recursive c(x) as (select 1 union all select x + 1"
                 " from c where x < 40000) select x % 10, printf('%.150d', x) from c");
  auto heap_after_open = [this](const char* sql, bool reference) {
    return HeapAfterOnDemandOpen(session_, sql, reference);
  };
  constexpr size_t kResultBytes = size_t{40000} * 150;
  // The second query has a column without a declared type, which the driver
  // types by its first value when the member is bound.
  for (const char* sql : {"select unvan from buyuk where kurumno <> :KURUMNO",
                          "select unvan, kurumno + 1 as sonraki, (select count(*) from buyuk)"
                          " as toplam from buyuk where kurumno <> :KURUMNO"}) {
    EXPECT_LT(heap_after_open(sql, false), kResultBytes / 20) << sql;
    EXPECT_GT(heap_after_open(sql, true), kResultBytes / 2)
        << sql;  // the measure sees a whole read
  }
  ExpectSameOnBothPaths(session_,
                        "select kurumno + 1 as sonraki, (select count(*) from buyuk) as toplam,"
                        " unvan from buyuk where kurumno = :KURUMNO - 9",
                        true, [](OracleDataSet& dataset) {
                          dataset.DeclareVariable("KURUMNO", VariableType::Integer);
                          dataset.SetVariable("KURUMNO", 10);
                        });
}
#endif

}  // namespace
}  // namespace kavrelin::oracle
