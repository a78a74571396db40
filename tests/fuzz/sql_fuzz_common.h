// Shared by the SQL fuzz targets: the first byte of an input picks the
// dialect, the rest is the SQL text; and the checks every target states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/oracle/sql_lexer.h"

namespace kavrelin::fuzz {

inline oracle::Dialect DialectOf(const uint8_t* data, size_t size) {
  static const oracle::Dialect kDialects[] = {oracle::Dialect::SQLite, oracle::Dialect::PostgreSQL,
                                              oracle::Dialect::Oracle};
  return kDialects[size == 0 ? 0 : data[0] % 3];
}

inline std::string SqlOf(const uint8_t* data, size_t size) {
  return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
}

[[noreturn]] inline void Broken(const char* what) {
  (void)what;  // visible in the debugger and the crash's stack
  std::abort();
}

inline bool IsBlank(const oracle::Token& token) {
  return token.kind == oracle::TokenKind::Space || token.kind == oracle::TokenKind::Comment;
}

// The tokens other than blanks and comments.
inline std::vector<oracle::Token> Significant(const std::vector<oracle::Token>& tokens) {
  std::vector<oracle::Token> significant;
  for (const oracle::Token& token : tokens) {
    if (!IsBlank(token)) significant.push_back(token);
  }
  return significant;
}

// True when "(", "+", ")" follow each other, blanks and comments between.
inline bool HasOuterJoinMark(const std::vector<oracle::Token>& tokens) {
  const std::vector<oracle::Token> significant = Significant(tokens);
  for (size_t index = 0; index + 2 < significant.size(); ++index) {
    if (significant[index].kind == oracle::TokenKind::Symbol && significant[index].text == "(" &&
        significant[index + 1].kind == oracle::TokenKind::Symbol &&
        significant[index + 1].text == "+" &&
        significant[index + 2].kind == oracle::TokenKind::Symbol &&
        significant[index + 2].text == ")") {
      return true;
    }
  }
  return false;
}

}  // namespace kavrelin::fuzz
