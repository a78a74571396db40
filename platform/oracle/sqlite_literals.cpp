/*
 * Builds the text in two passes: the markers' variables first become a list of literals in marker
 * order, then the lexed statement is copied with each bare ? taking the next literal. Any value or
 * parameter that does not fit ends the work with nothing, so the caller never gets a partly
 * replaced text.
 */
#include "platform/oracle/sqlite_literals.h"

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/sql_lexer.h"
#include "platform/sys/utf8.h"

namespace kavrelin::oracle {
namespace {

constexpr char32_t kLargestSixteenBit = 0xFFFF;

std::string IntegerLiteral(const std::optional<int>& value) {
  if (!value) return "NULL";
  std::string literal = "(";
  literal += std::to_string(*value);
  // The parentheses keep the sum whole beside other operators: with 5, "? * 2" becomes "(5+0) *
  // 2", which is 10, where "5+0 * 2" would be 5.
  literal += "+0)";
  return literal;
}

// Whether every character of `value` reaches the driver as it is, through
// the driver manager's conversion of the statement's text.
bool ConvertsExactly(const std::string& value, bool narrow_is_utf8) {
  size_t offset = 0;
  while (offset < value.size()) {
    const char32_t code_point = sys::NextCodePoint(value, offset);
    // Stops a NUL before StringLiteral, which would throw OracleError for it instead of leaving
    // the value to binding.
    if (code_point == 0) return false;
    if (code_point >= 0x80 && (!narrow_is_utf8 || code_point > kLargestSixteenBit)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> SqliteTextLiteral(const std::string& value, bool narrow_is_utf8) {
  if (!ConvertsExactly(value, narrow_is_utf8)) return std::nullopt;
  return StringLiteral(value, Dialect::SQLite);
}

std::optional<std::string> SqliteTextWithLiterals(const PositionalStatement& statement,
                                                  const VariableList& variables,
                                                  bool narrow_is_utf8) {
  std::vector<std::string> literals;
  literals.reserve(statement.markers.size());
  for (const std::string& marker : statement.markers) {
    const Variable* variable = variables.Find(marker);
    if (variable == nullptr) return std::nullopt;
    if (variable->type == VariableType::Integer) {
      literals.push_back(IntegerLiteral(variable->integer));
    } else if (!variable->text) {
      literals.emplace_back("NULL");
    } else {
      std::optional<std::string> literal = SqliteTextLiteral(*variable->text, narrow_is_utf8);
      if (!literal) return std::nullopt;
      literals.push_back(std::move(*literal));
    }
  }
  std::string text;
  text.reserve(statement.sql.size());
  size_t next = 0;
  for (const Token& token : Lex(statement.sql, Dialect::SQLite)) {
    if (token.kind != TokenKind::Parameter) {
      text += token.text;
      // A ? inside a string or comment is part of that token, so it is copied here and uses up no
      // literal.
      continue;
    }
    // A parameter of the text's own (?1, @x, a second ?) is left to binding.
    if (token.text != "?" || next == literals.size()) return std::nullopt;
    // Blanks around the literal keep it from joining a neighbour.
    text += ' ';
    text += literals[next++];
    text += ' ';
  }
  // Literals left over mean fewer ? tokens than markers, so the pairing cannot be relied on.
  if (next != literals.size()) return std::nullopt;
  return text;
}

}  // namespace kavrelin::oracle
