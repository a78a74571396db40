/*
 * Picks by dialect the checks and rewrites a query text passes through, each working on the
 * previous one's output, with named variables turned into positional markers last.
 */
#include "platform/oracle/dialect_adapter.h"

#include "platform/oracle/outer_join_rewriter.h"
#include "platform/oracle/sql_tokenizer.h"
#include "platform/oracle/sqlite_store_guard.h"

namespace kavrelin::oracle {

std::string RewriteRowid(const std::string& sql) {
  std::vector<Token> tokens = Tokenize(sql);
  std::string result;
  result.reserve(sql.size());
  for (size_t index = 0; index < tokens.size(); ++index) {
    // Both look-backs need index >= 2. With them, a.rowid becomes a.ctid, while a bare rowid stays
    // as written.
    const bool after_dot = index >= 2 && tokens[index - 1].text == "." &&
                           tokens[index - 1].kind == TokenKind::Symbol &&
                           (tokens[index - 2].kind == TokenKind::Word ||
                            tokens[index - 2].kind == TokenKind::QuotedIdentifier);
    if (after_dot && IsKeyword(tokens[index], "ROWID")) {
      result += "ctid";
    } else {
      result += tokens[index].text;
    }
  }
  return result;
}

PositionalStatement AdaptStatement(const std::string& sql, Dialect dialect) {
  // Oracle returns before any rewrite, since (+) and rowid are its own syntax.
  if (dialect == Dialect::Oracle) return ToPositionalMarkers(sql, MarkerOptions{});
  // Checked before the rewrites, so the guard sees the text as the dataset holds it.
  if (dialect == Dialect::SQLite) CheckSqliteStoreText(sql);
  std::string adapted = RewriteOuterJoins(sql);
  if (dialect == Dialect::PostgreSQL) adapted = RewriteRowid(adapted);
  return ToPositionalMarkers(adapted, MarkerOptions{.drop_comments = dialect == Dialect::SQLite,
                                                    .single_statement = true});
}

}  // namespace kavrelin::oracle
