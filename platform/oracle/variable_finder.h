// The variable finder, and the rewrite of named variables (:KURUMNO) into
// the positional `?` markers that ODBC binds. FindVariables itself is
// declared in oracle_dataset.h, where callers know it.
#pragma once

#include <string>
#include <vector>

namespace kavrelin::oracle {

struct PositionalStatement {
  std::string sql;                   // the text with `?` in place of each variable
  std::vector<std::string> markers;  // per `?`, the variable's name, upper-cased, no colon
};

struct MarkerOptions {
  bool drop_comments = false;     // SQLite's driver miscounts a `?` inside a comment
  bool single_statement = false;  // a trailing ";" is dropped; a second statement is refused
};

// Throws OracleError when `single_statement` is set and the text holds more
// than one statement.
PositionalStatement ToPositionalMarkers(const std::string& sql, MarkerOptions options);

}  // namespace kavrelin::oracle
