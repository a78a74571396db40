// libFuzzer target for the store guard's token half (AdaptStatement), the whole path from a stored
// text to what the driver is given. Any text either adapts or fails with
// OracleError. What is given lexes in the same dialect as one query (its
// first word SELECT or WITH, or a parenthesis), holds no ";", exactly one `?`
// per marker and no other parameter, and off Oracle no (+) and no comment;
// on SQLite no ATTACH, DETACH or PRAGMA word remains.
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/store_guard.h"
#include "platform/sys/ascii_case.h"
#include "tests/fuzz/sql_fuzz_common.h"

namespace {

using namespace kavrelin;

void CheckGiven(const oracle::PositionalStatement& statement, oracle::Dialect dialect) {
  std::vector<oracle::Token> tokens;
  try {
    tokens = oracle::Lex(statement.sql, dialect);
  } catch (const oracle::OracleError&) {
    fuzz::Broken("the adapted text does not lex");
  }
  size_t markers = 0;
  for (const oracle::Token& token : tokens) {
    if (token.kind == oracle::TokenKind::Parameter) {
      if (token.text != "?") fuzz::Broken("a parameter of the database's own");
      ++markers;
    }
    if (token.kind == oracle::TokenKind::Variable) fuzz::Broken("a variable left in the text");
    if (token.kind == oracle::TokenKind::Symbol && token.text == ";")
      fuzz::Broken("a second statement");
    if (dialect != oracle::Dialect::Oracle && token.kind == oracle::TokenKind::Comment)
      fuzz::Broken("a comment sent to a driver that reads markers itself");
    const std::string upper = sys::UpperAscii(token.text);
    if (dialect == oracle::Dialect::SQLite && token.kind == oracle::TokenKind::Word &&
        (upper == "ATTACH" || upper == "DETACH" || upper == "PRAGMA"))
      fuzz::Broken("a refused word reached SQLite");
  }
  if (markers != statement.markers.size()) fuzz::Broken("markers and names do not match");
  if (dialect != oracle::Dialect::Oracle && fuzz::HasOuterJoinMark(tokens))
    fuzz::Broken("a (+) reached a database that does not know it");
  const std::vector<oracle::Token> significant = fuzz::Significant(tokens);
  if (significant.empty()) return;
  const oracle::Token& first = significant.front();
  if (!oracle::IsKeyword(first, "SELECT") && !oracle::IsKeyword(first, "WITH") && first.text != "(")
    fuzz::Broken("a text that is no query");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const oracle::Dialect dialect = fuzz::DialectOf(data, size);
  const std::string sql = fuzz::SqlOf(data, size);
  oracle::PositionalStatement statement;
  try {
    statement = oracle::AdaptStatement(sql, dialect);
  } catch (const oracle::OracleError&) {
    return 0;
  }
  CheckGiven(statement, dialect);
  return 0;
}
