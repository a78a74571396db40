#include "platform/oracle/variable_finder.h"

#include <algorithm>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/sql_tokenizer.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

bool IsBlank(const Token& token) {
  return token.kind == TokenKind::Space || token.kind == TokenKind::Comment;
}

// Index of a ";" ending the statement, or tokens.size(); throws when
// anything but blanks and comments follows it.
size_t StatementEnd(const std::vector<Token>& tokens) {
  for (size_t index = 0; index < tokens.size(); ++index) {
    if (tokens[index].kind != TokenKind::Symbol || tokens[index].text != ";") continue;
    bool rest_blank =
        std::all_of(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, tokens.end(), IsBlank);
    if (!rest_blank) throw OracleError("Only one SQL statement can be run at a time");
    return index;
  }
  return tokens.size();
}

}  // namespace

// The old access layer's rules: a colon and the name characters after it;
// single-quoted text and both kinds of comment are skipped, a double quote
// is not special.
std::vector<std::string> FindVariables(const std::string& sql) {
  std::vector<std::string> names;
  for (const Token& token : Tokenize(sql, TokenizeOptions{.quoted_identifiers = false})) {
    if (token.kind != TokenKind::Variable) continue;
    std::string name = sys::UpperAscii(token.text.substr(1));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

PositionalStatement ToPositionalMarkers(const std::string& sql, MarkerOptions options) {
  std::vector<Token> tokens = Tokenize(sql);
  size_t end = options.single_statement ? StatementEnd(tokens) : tokens.size();
  PositionalStatement statement;
  statement.sql.reserve(sql.size());
  for (size_t index = 0; index < end; ++index) {
    const Token& token = tokens[index];
    if (token.kind == TokenKind::Variable) {
      statement.sql += '?';
      statement.markers.push_back(sys::UpperAscii(token.text.substr(1)));
    } else if (token.kind == TokenKind::Comment && options.drop_comments) {
      statement.sql += ' ';
    } else {
      statement.sql += token.text;
    }
  }
  return statement;
}

}  // namespace kavrelin::oracle
