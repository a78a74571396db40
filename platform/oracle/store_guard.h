// The store guard: every dataset's text passes it, in one call, before it
// runs. The text is read once with the lexer of the session's dialect and
// every rewrite and check works on its tokens. Oracle gets its text as
// written (markers apart); other data sources get ANSI outer joins and lose
// their comments; on SQLite the tokens are checked against the store's
// rules and then SQLite itself compiles the text and its program is checked
// (sqlite_store_guard.h).
#pragma once

#include <string>

#include "platform/oracle/dialect.h"
#include "platform/oracle/variable_finder.h"

namespace kavrelin::oracle {

class OdbcConnection;
class SqliteProgramCheck;

// The text as it may be given to the driver, with its named variables turned
// into positional markers. Throws OracleError for a text that cannot be run
// safely as meant: an unterminated string, name or comment, more than one
// statement, a text that is no query, a (+) form that cannot be rewritten,
// or on SQLite a text whose tokens or whose compiled program the store
// refuses. `connection` and `program_check` are used on SQLite only.
PositionalStatement GuardStatement(const std::string& sql, Dialect dialect,
                                   OdbcConnection& connection, SqliteProgramCheck& program_check);

// The token half of GuardStatement, which needs no connection (tests and
// the fuzz target): everything but the SQLite program check.
PositionalStatement AdaptStatement(const std::string& sql, Dialect dialect);

// PostgreSQL only: alias.rowid becomes alias.ctid.
std::string RewriteRowid(const std::string& sql, Dialect dialect);

}  // namespace kavrelin::oracle
