/*
 * One left-to-right pass cuts the text into tokens: the character at the current position and the
 * one after it choose a kind, a Skip helper or a search finds the end, and the next token starts
 * there. Every branch moves the end at least one character on, so the loop finishes and no
 * character is lost or read twice. Unclosed strings and comments run to the end of the text
 * instead of raising an error.
 */
#include "platform/oracle/sql_tokenizer.h"

#include <cctype>
#include <cstring>

#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v';
}

// Index just past a quoted run that opens at `start`; doubled quotes stay
// inside. An unterminated run ends with the text.
size_t SkipQuoted(const std::string& sql, size_t start, char quote) {
  size_t index = start + 1;
  while (index < sql.size()) {
    if (sql[index] == quote) {
      if (index + 1 < sql.size() && sql[index + 1] == quote) {
        index += 2;
        continue;
      }
      return index + 1;
    }
    ++index;
  }
  return sql.size();
}

size_t SkipName(const std::string& sql, size_t index) {
  while (index < sql.size() && IsNameCharacter(static_cast<unsigned char>(sql[index]))) ++index;
  return index;
}

// Takes digits and dots in any mix, then an exponent only if a digit follows it. "2E-3" is one
// number, while "1else" gives the number "1" and leaves "else" to become a word.
size_t SkipNumber(const std::string& sql, size_t index) {
  while (index < sql.size() && (IsDigit(sql[index]) || sql[index] == '.')) ++index;
  if (index < sql.size() && (sql[index] == 'e' || sql[index] == 'E')) {
    size_t exponent = index + 1;
    if (exponent < sql.size() && (sql[exponent] == '+' || sql[exponent] == '-')) ++exponent;
    if (exponent < sql.size() && IsDigit(sql[exponent])) index = SkipName(sql, exponent);
  }
  return index;
}

const char* const kTwoCharacterSymbols[] = {"||", "<=", ">=", "<>", "!=", "=>", ":="};

}  // namespace

bool IsNameCharacter(unsigned char ch) {
  return std::isalnum(ch) != 0 || ch == '_' || ch == '$' || ch == '#' || ch > 127;
}

bool IsKeyword(const Token& token, const char* upper_keyword) {
  return token.kind == TokenKind::Word && sys::UpperAscii(token.text) == upper_keyword;
}

std::vector<Token> Tokenize(const std::string& sql, TokenizeOptions options) {
  std::vector<Token> tokens;
  size_t index = 0;
  while (index < sql.size()) {
    const char ch = sql[index];
    const char next = index + 1 < sql.size() ? sql[index + 1] : '\0';
    size_t end = index + 1;
    TokenKind kind = TokenKind::Symbol;
    if (IsSpace(ch)) {
      kind = TokenKind::Space;
      while (end < sql.size() && IsSpace(sql[end])) ++end;
    } else if (ch == '-' && next == '-') {
      kind = TokenKind::Comment;
      // The line break stays outside the comment and starts the next Space token.
      end = sql.find_first_of("\r\n", index);
      if (end == std::string::npos) end = sql.size();
    } else if (ch == '/' && next == '*') {
      kind = TokenKind::Comment;
      end = sql.find("*/", index + 2);
      end = end == std::string::npos ? sql.size() : end + 2;
    } else if (ch == '\'') {
      kind = TokenKind::String;
      end = SkipQuoted(sql, index, '\'');
    } else if (ch == '"' && options.quoted_identifiers) {
      kind = TokenKind::QuotedIdentifier;
      end = SkipQuoted(sql, index, '"');
    } else if (ch == ':' && IsNameCharacter(static_cast<unsigned char>(next))) {
      kind = TokenKind::Variable;
      end = SkipName(sql, index + 1);
    } else if (IsDigit(ch) || (ch == '.' && IsDigit(next))) {
      // Tested before the word branch, because digits are name characters too and "12" would
      // otherwise become a word.
      kind = TokenKind::Number;
      end = SkipNumber(sql, index);
    } else if (IsNameCharacter(static_cast<unsigned char>(ch))) {
      kind = TokenKind::Word;
      end = SkipName(sql, index);
    } else {
      for (const char* symbol : kTwoCharacterSymbols) {
        // ":=" gets this far because "=" is not a name character, so the variable branch did not
        // take it.
        if (ch == symbol[0] && next == symbol[1]) end = index + 2;
      }
    }
    tokens.push_back(Token{kind, sql.substr(index, end - index)});
    index = end;
  }
  return tokens;
}

}  // namespace kavrelin::oracle
