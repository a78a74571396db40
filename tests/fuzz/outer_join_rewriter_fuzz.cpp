// libFuzzer target for the (+) rewriter. Any text either rewrites or fails
// with OracleError. A rewrite lexes in the same dialect, keeps no (+) mark,
// and puts no code inside a comment: every comment of the rewrite is a
// comment of the input, unchanged (a condition placed after a line comment
// would make that comment longer).
#include <algorithm>

#include "platform/oracle/oracle_error.h"
#include "platform/oracle/outer_join_rewriter.h"
#include "tests/fuzz/sql_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavrelin;
  const oracle::Dialect dialect = fuzz::DialectOf(data, size);
  const std::string sql = fuzz::SqlOf(data, size);
  std::string rewritten;
  try {
    rewritten = oracle::RewriteOuterJoins(sql, dialect);
  } catch (const oracle::OracleError&) {
    return 0;
  }
  if (rewritten == sql) return 0;  // no mark: the text as it was
  const std::vector<oracle::Token> input = oracle::Lex(sql, dialect);
  std::vector<oracle::Token> output;
  try {
    output = oracle::Lex(rewritten, dialect);
  } catch (const oracle::OracleError&) {
    fuzz::Broken("a rewrite that does not lex");
  }
  if (fuzz::HasOuterJoinMark(output)) fuzz::Broken("a (+) survived the rewrite");
  for (const oracle::Token& token : output) {
    if (token.kind != oracle::TokenKind::Comment) continue;
    const bool from_input = std::any_of(input.begin(), input.end(), [&token](const auto& original) {
      return original.kind == oracle::TokenKind::Comment && original.text == token.text;
    });
    if (!from_input) fuzz::Broken("code landed inside a comment");
  }
  return 0;
}
