#include "platform/oracle/sql_lexer.h"

#include <gtest/gtest.h>

#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

// The tokens other than blanks, each as a kind letter and its text:
// W word, N quoted name, S string, 9 number, V variable, P parameter,
// C comment, Y symbol.
std::vector<std::string> Shown(const std::string& sql, Dialect dialect) {
  static const char kLetters[] = "WNS9VPC Y";
  std::vector<std::string> shown;
  const std::vector<Token> tokens = Lex(sql, dialect);
  EXPECT_EQ(Join(tokens), sql);
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::Space) continue;
    shown.push_back(std::string(1, kLetters[static_cast<int>(token.kind)]) + " " + token.text);
  }
  return shown;
}

struct LexCase {
  Dialect dialect;
  const char* sql;
  std::vector<std::string> tokens;
};

// Each row is a quoting or comment form that another dialect reads
// differently; the disguises of stored texts are made of exactly these.
TEST(SqlLexerTest, ReadsEachDialectsQuotesAndComments) {
  const LexCase cases[] = {
      // SQLite: four kinds of quotes; a ' inside a quoted name is no string.
      {Dialect::SQLite,
       "`'` [a'b] \"c\"\"'\" 'd''e'",
       {"N `'`", "N [a'b]", "N \"c\"\"'\"", "S 'd''e'"}},
      {Dialect::SQLite,
       "a -- x\ry\nb /* c /* d */ e",
       {"W a", "C -- x\ry", "W b", "C /* c /* d */", "W e"}},
      {Dialect::SQLite,
       "? ?2 @p $q #r :s a#b x$y",
       {"P ?", "P ?2", "P @p", "P $q", "P #r", "V :s", "W a", "P #b", "W x$y"}},
      // PostgreSQL: E'' escapes, U&'', dollar quotes, nested comments, ::.
      {Dialect::PostgreSQL,
       "E'\\'' e'\\\\' 'a\\' U&'d''e' U&\"n\"",
       {"S E'\\''", "S e'\\\\'", "S 'a\\'", "S U&'d''e'", "N U&\"n\""}},
      {Dialect::PostgreSQL,
       "$$a'b$$ $t$ $$ ; $t$ $1 x$y$",
       {"S $$a'b$$", "S $t$ $$ ; $t$", "P $1", "W x$y$"}},
      {Dialect::PostgreSQL,
       "/* a /* b */ c */ d -- e\rf a::int :v",
       {"C /* a /* b */ c */", "W d", "C -- e", "W f", "W a", "Y ::", "W int", "V :v"}},
      // Oracle: q-quotes with every delimiter, quoted names without escapes.
      {Dialect::Oracle,
       "q'[a']' Q'{b'}' q'(c)' q'<d>' q'!e'!' nq'#f#'",
       {"S q'[a']'", "S Q'{b'}'", "S q'(c)'", "S q'<d>'", "S q'!e'!'", "S nq'#f#'"}},
      {Dialect::Oracle,
       "\"a\"\"b\" 'c''d' e$#f :g$# `h`",
       {"N \"a\"", "N \"b\"", "S 'c''d'", "W e$#f", "V :g$#", "Y `", "W h", "Y `"}},
      {Dialect::Oracle,
       "x := 1 || 'y' <> 1.5e3 -- z",
       {"W x", "Y :=", "9 1", "Y ||", "S 'y'", "Y <>", "9 1.5e3", "C -- z"}},
      // What follows a CR is code to the checks, as in PostgreSQL.
      {Dialect::Oracle, "a -- x\r:y", {"W a", "C -- x", "V :y"}},
  };
  for (const LexCase& test_case : cases) {
    EXPECT_EQ(Shown(test_case.sql, test_case.dialect), test_case.tokens) << test_case.sql;
  }
}

TEST(SqlLexerTest, AnUnterminatedStringNameOrCommentIsAnError) {
  const LexCase cases[] = {
      {Dialect::SQLite, "select 'a", {}},           {Dialect::SQLite, "select `a", {}},
      {Dialect::SQLite, "select [a", {}},           {Dialect::SQLite, "select /* a", {}},
      {Dialect::SQLite, "select \"a\"\"", {}},      {Dialect::PostgreSQL, "select E'\\'", {}},
      {Dialect::PostgreSQL, "select $t$ a $$", {}}, {Dialect::PostgreSQL, "/* /* */", {}},
      {Dialect::Oracle, "select q'[a]", {}},        {Dialect::Oracle, "select q' a '", {}},
      {Dialect::Oracle, "select \"a", {}},
  };
  for (const LexCase& test_case : cases) {
    EXPECT_THROW(Lex(test_case.sql, test_case.dialect), OracleError) << test_case.sql;
  }
  try {
    Lex("select 1\nfrom t\nwhere a = 'x", Dialect::Oracle);
    FAIL();
  } catch (const OracleError& error) {
    EXPECT_STREQ(error.what(), "Unterminated string in the SQL text, from line 3");
  }
}

TEST(SqlLexerTest, StringLiteralsReadBackAsTheirValue) {
  const std::string value = "it's a \\ back'slash";
  for (Dialect dialect : {Dialect::SQLite, Dialect::Oracle, Dialect::PostgreSQL}) {
    const std::vector<Token> tokens = Lex(StringLiteral(value, dialect), dialect);
    ASSERT_EQ(tokens.size(), 1U);
    EXPECT_EQ(tokens[0].kind, TokenKind::String);
  }
  EXPECT_EQ(StringLiteral(value, Dialect::SQLite), "'it''s a \\ back''slash'");
  EXPECT_EQ(StringLiteral(value, Dialect::PostgreSQL), "E'it''s a \\\\ back''slash'");
  EXPECT_THROW(StringLiteral(std::string("a\0b", 3), Dialect::SQLite), OracleError);
}

}  // namespace
}  // namespace kavrelin::oracle
