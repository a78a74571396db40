// libFuzzer target for the SQL lexer of each dialect. Any text either lexes
// or fails with OracleError; the tokens of a text that lexes join back to
// it exactly, none is empty, and lexing the joined text again gives the same
// tokens.
#include "platform/oracle/oracle_error.h"
#include "tests/fuzz/sql_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavrelin;
  const oracle::Dialect dialect = fuzz::DialectOf(data, size);
  const std::string sql = fuzz::SqlOf(data, size);
  std::vector<oracle::Token> tokens;
  try {
    tokens = oracle::Lex(sql, dialect);
  } catch (const oracle::OracleError&) {
    return 0;
  }
  if (oracle::Join(tokens) != sql) fuzz::Broken("the tokens do not join back to the text");
  for (const oracle::Token& token : tokens) {
    if (token.text.empty()) fuzz::Broken("an empty token");
  }
  const std::vector<oracle::Token> again = oracle::Lex(oracle::Join(tokens), dialect);
  if (again.size() != tokens.size()) fuzz::Broken("lexing the joined text differs");
  for (size_t index = 0; index < tokens.size(); ++index) {
    if (again[index].kind != tokens[index].kind || again[index].text != tokens[index].text)
      fuzz::Broken("lexing the joined text differs");
  }
  return 0;
}
