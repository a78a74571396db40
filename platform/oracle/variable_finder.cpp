#include "platform/oracle/variable_finder.h"

#include <algorithm>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"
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

// Datasets run queries: a text that would write, end the transaction or
// change a setting of the session is refused before the database sees it.
void CheckIsQuery(const std::vector<Token>& tokens, size_t end) {
  auto first =
      std::find_if_not(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(end), IsBlank);
  if (first == tokens.begin() + static_cast<std::ptrdiff_t>(end)) return;
  if (IsKeyword(*first, "SELECT") || IsKeyword(*first, "WITH") ||
      (first->kind == TokenKind::Symbol && first->text == "(")) {
    return;
  }
  throw OracleError("Only a query (SELECT or WITH) can be run, not " + first->text);
}

}  // namespace

// The old access layer's rules: a colon and the name characters after it;
// strings and both kinds of comment are skipped.
std::vector<std::string> FindVariables(const std::string& sql, Dialect dialect) {
  std::vector<std::string> names;
  for (const Token& token : Lex(sql, dialect)) {
    if (token.kind != TokenKind::Variable) continue;
    std::string name = sys::UpperAscii(token.text.substr(1));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

PositionalStatement ToPositionalMarkers(const std::vector<Token>& tokens, MarkerOptions options) {
  const size_t end = StatementEnd(tokens);
  CheckIsQuery(tokens, end);
  PositionalStatement statement;
  for (size_t index = 0; index < end; ++index) {
    const Token& token = tokens[index];
    if (token.kind == TokenKind::Parameter) {
      throw OracleError("The SQL text holds the marker " + token.text +
                        "; variables are written :NAME");
    }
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

PositionalStatement ToPositionalMarkers(const std::string& sql, Dialect dialect,
                                        MarkerOptions options) {
  return ToPositionalMarkers(Lex(sql, dialect), options);
}

}  // namespace kavrelin::oracle
