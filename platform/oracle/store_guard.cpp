#include "platform/oracle/store_guard.h"

#include "platform/oracle/oracle_functions.h"
#include "platform/oracle/outer_join_rewriter.h"
#include "platform/oracle/postgres_store_guard.h"
#include "platform/oracle/sql_lexer.h"
#include "platform/oracle/sqlite_store_guard.h"

namespace kavrelin::oracle {

std::string RewriteRowid(const std::string& sql, Dialect dialect) {
  std::vector<Token> tokens = Lex(sql, dialect);
  for (size_t index = 2; index < tokens.size(); ++index) {
    const bool after_dot = tokens[index - 1].text == "." &&
                           tokens[index - 1].kind == TokenKind::Symbol &&
                           (tokens[index - 2].kind == TokenKind::Word ||
                            tokens[index - 2].kind == TokenKind::QuotedName);
    if (after_dot && IsKeyword(tokens[index], "ROWID")) tokens[index].text = "ctid";
  }
  return Join(tokens);
}

PositionalStatement AdaptStatement(const std::string& sql, Dialect dialect) {
  if (dialect == Dialect::Oracle) return ToPositionalMarkers(Lex(sql, dialect), MarkerOptions{});
  // Functions first: a (+) inside a call (NVL(B.X(+), 0)) is then read by
  // the outer-join rewrite like any other, and no form a rewrite makes
  // can pass as one.
  std::string adapted = RewriteOuterJoins(RewriteOracleFunctions(sql, dialect), dialect);
  if (dialect == Dialect::PostgreSQL) adapted = RewriteRowid(adapted, dialect);
  std::vector<Token> tokens = Lex(adapted, dialect);
  if (dialect == Dialect::SQLite) CheckSqliteStoreText(tokens);
  if (dialect == Dialect::PostgreSQL) CheckPostgresStoreText(tokens);
  for (Token& token : tokens) token.text = WithoutContinuation(token, dialect);
  // The drivers find markers with lexers of their own: SQLite's miscounts a
  // `?` inside a comment, and psqlODBC need not read nested comments or
  // continued strings as the server does. Without comments and with each
  // string in one piece there is nothing for them to disagree on.
  return ToPositionalMarkers(tokens, MarkerOptions{.drop_comments = true});
}

PositionalStatement GuardStatement(const std::string& sql, Dialect dialect,
                                   OdbcConnection& connection, SqliteProgramCheck& program_check) {
  PositionalStatement guarded = AdaptStatement(sql, dialect);
  if (dialect == Dialect::SQLite) {
    program_check.Check(connection, guarded.sql, guarded.markers.size());
  }
  return guarded;
}

}  // namespace kavrelin::oracle
