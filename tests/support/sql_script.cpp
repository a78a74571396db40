/*
 * Prepares SQL text for drivers that take one statement at a time. A single pass copies characters
 * into the current statement, jumps over quoted runs and comments whole, and cuts at the remaining
 * semicolons.
 */
#include "tests/support/sql_script.h"

namespace kavrelin::testing {
namespace {

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// O'Neil becomes 'O''Neil'; empty text becomes ''.
std::string SqlLiteral(const std::string& text) {
  std::string literal = "'";
  for (const char ch : text) {
    literal += ch;
    if (ch == '\'') literal += '\'';
  }
  return literal + "'";
}

std::vector<std::string> SplitSqlScript(const std::string& script) {
  std::vector<std::string> statements;
  std::string current;
  size_t index = 0;
  auto finish = [&] {
    if (!IsBlank(current)) statements.push_back(current);
    current.clear();
  };
  while (index < script.size()) {
    const char ch = script[index];
    const char next = index + 1 < script.size() ? script[index + 1] : '\0';
    if (ch == '\'' || ch == '"') {
      // A doubled quote needs no case of its own: 'a''b' is read as two quoted runs side by side.
      // An unclosed quote takes the rest of the script.
      size_t end = index + 1;
      while (end < script.size() && script[end] != ch) ++end;
      current.append(script, index, end + 1 - index);
      index = end + 1;
    } else if (ch == '-' && next == '-') {
      size_t end = script.find('\n', index);
      // Stops at the line break, not after it, so the words on either side stay apart; the space
      // after a block comment does the same.
      index = end == std::string::npos ? script.size() : end;
    } else if (ch == '/' && next == '*') {
      size_t end = script.find("*/", index + 2);
      index = end == std::string::npos ? script.size() : end + 2;
      current += ' ';
    } else if (ch == ';') {
      finish();
      ++index;
    } else {
      current += ch;
      ++index;
    }
  }
  finish();
  return statements;
}

}  // namespace kavrelin::testing
