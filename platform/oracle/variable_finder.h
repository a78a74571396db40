// The variable finder, and the rewrite of named variables (:KURUMNO) into
// the positional `?` markers that ODBC binds. FindVariables itself is
// declared in oracle_dataset.h, where callers know it.
#pragma once

#include <string>
#include <vector>

#include "platform/oracle/sql_lexer.h"

namespace kavrelin::oracle {

struct PositionalStatement {
  std::string sql;                   // the text with `?` in place of each variable
  std::vector<std::string> markers;  // per `?`, the variable's name, upper-cased, no colon
};

struct MarkerOptions {
  bool drop_comments = false;  // SQLite's driver miscounts a `?` inside a comment
};

// One statement per execute: a trailing ";" is dropped, and a second
// statement, a parameter marker of the database's own (a `?` the layer did
// not put there would take another variable's place) or a statement that is
// not a query throws OracleError. An empty text (blanks and comments only)
// passes as it is.
PositionalStatement ToPositionalMarkers(const std::vector<Token>& tokens, MarkerOptions options);
PositionalStatement ToPositionalMarkers(const std::string& sql, Dialect dialect,
                                        MarkerOptions options = {});

}  // namespace kavrelin::oracle
