// Adapts a dataset's SQL text, written for Oracle, to the connected data
// source, and turns its named variables into positional markers. The text
// is read once with the lexer of the data source's dialect; every rewrite
// and check works on its tokens. Oracle gets its text as written (markers
// apart); other data sources get ANSI outer joins and lose their comments,
// and SQLite texts are also checked against the store's rules.
#pragma once

#include <string>

#include "platform/oracle/dialect.h"
#include "platform/oracle/variable_finder.h"

namespace kavrelin::oracle {

// Throws OracleError for a text that cannot be run safely as meant: an
// unterminated string, name or comment, more than one statement, a text
// that is no query, a (+) form that cannot be rewritten, or on SQLite a
// text the store refuses.
PositionalStatement AdaptStatement(const std::string& sql, Dialect dialect);

// PostgreSQL only: alias.rowid becomes alias.ctid.
std::string RewriteRowid(const std::string& sql, Dialect dialect);

}  // namespace kavrelin::oracle
