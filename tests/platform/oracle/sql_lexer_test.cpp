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
      // A closing bracket without a quote after it is inside the string.
      {Dialect::Oracle,
       "select q'[a]b]' x, :KURUMNO k from dual",
       {"W select", "S q'[a]b]'", "W x", "Y ,", "V :KURUMNO", "W k", "W from", "W dual"}},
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

// PostgreSQL joins strings separated by whitespace with a line break, and
// the later parts are read as the first: an E'' string keeps its escapes.
// Read as separate plain strings, the texts below hide a second statement.
TEST(SqlLexerTest, PostgresStringsContinueOverLineBreaks) {
  const LexCase cases[] = {
      {Dialect::PostgreSQL, "E'x'\n'\\' ; x'", {"S E'x'\n'\\' ; x'"}},
      {Dialect::PostgreSQL, "E'x'\r'\\' ; x'", {"S E'x'\r'\\' ; x'"}},
      {Dialect::PostgreSQL, "E'x' \t\r\n \f'\\' ; x'", {"S E'x' \t\r\n \f'\\' ; x'"}},
      {Dialect::PostgreSQL, "E'x' -- c\n-- d\r\n'\\' ; x'", {"S E'x' -- c\n-- d\r\n'\\' ; x'"}},
      {Dialect::PostgreSQL, "'a'\n'b'\n\n'c' d", {"S 'a'\n'b'\n\n'c'", "W d"}},
      {Dialect::PostgreSQL,
       "U&'a'\n'b' B'1'\n'0' X'f'\n'f' N'a'\n'b'",
       {"S U&'a'\n'b'", "W B", "S '1'\n'0'", "W X", "S 'f'\n'f'", "W N", "S 'a'\n'b'"}},
      // No line break, a block comment, or the break inside a comment: two strings.
      {Dialect::PostgreSQL, "E'x' '\\' ;", {"S E'x'", "S '\\'", "Y ;"}},
      {Dialect::PostgreSQL, "E'x'\n/**/'\\' ;", {"S E'x'", "C /**/", "S '\\'", "Y ;"}},
      {Dialect::PostgreSQL, "E'x' /*\n*/ '\\' ;", {"S E'x'", "C /*\n*/", "S '\\'", "Y ;"}},
      {Dialect::PostgreSQL, "'a' -- c\n", {"S 'a'", "C -- c"}},
      // A doubled quote stays inside; dollar quotes and names never continue.
      {Dialect::PostgreSQL, "'a''\n'b", {"S 'a''\n'", "W b"}},
      {Dialect::PostgreSQL, "$$a$$\n'b' \"c\"\n'd'", {"S $$a$$", "S 'b'", "N \"c\"", "S 'd'"}},
      // Other dialects have no continuation.
      {Dialect::SQLite, "'a'\n'b'", {"S 'a'", "S 'b'"}},
      {Dialect::Oracle, "'a'\n'b'", {"S 'a'", "S 'b'"}},
  };
  for (const LexCase& test_case : cases) {
    EXPECT_EQ(Shown(test_case.sql, test_case.dialect), test_case.tokens) << test_case.sql;
  }
}

// A continued string is sent as one literal of the same value: a short
// escape at the end of an E'' part keeps the value it has there.
TEST(SqlLexerTest, AContinuedStringBecomesOneLiteral) {
  const struct {
    std::string sql;
    const char* literal;
  } cases[] = {
      {"'a''b' -- c\n'd'", "'a''bd'"},
      {R"(E'x')"
       "\n"
       R"('\''' \\')",
       R"(E'x\''' \\')"},
      {R"(E'\1')"
       "\n'2'",
       R"(E'\0012')"},
      {R"(E'\12')"
       "\r'3'",
       R"(E'\0123')"},
      {R"(E'\123')"
       "\n'4'",
       R"(E'\1234')"},
      {R"(E'\x4')"
       "\n'1'",
       R"(E'\x041')"},
      {R"(E'\x')"
       "\n'41'",
       R"(E'x41')"},
      {R"(E'\u0041')"
       "\n'1'",
       R"(E'\u00411')"},
      {R"(U&'\00')"
       "\n'41'",
       R"(U&'\0041')"},
      {"'plain'", "'plain'"},
  };
  for (const auto& entry : cases) {
    const std::vector<Token> tokens = Lex(entry.sql, Dialect::PostgreSQL);
    ASSERT_EQ(tokens.size(), 1U) << entry.sql;
    EXPECT_EQ(WithoutContinuation(tokens[0], Dialect::PostgreSQL), entry.literal) << entry.sql;
  }
  const std::vector<Token> short_unicode = Lex(R"(E'\u00')"
                                               "\n'41'",
                                               Dialect::PostgreSQL);
  EXPECT_THROW(WithoutContinuation(short_unicode[0], Dialect::PostgreSQL), OracleError);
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
