// What makes a report session read-only at the server, per dialect: the
// statements a logon runs and whether auto-commit stays on. The checks of
// this layer refuse writes too, but the server's own rule holds whatever a
// text manages to get past them.
#pragma once

#include <string>
#include <vector>

#include "platform/oracle/dialect.h"

namespace kavrelin::oracle {

struct ReadOnlySetup {
  // Run while auto-commit is still on, so they outlast the rollback of any
  // later transaction (a session setting, not a transaction's).
  std::vector<std::string> session_statements;
  // Off: nothing a statement does is committed; logoff rolls it back.
  bool autocommit_off = false;
  // Run as the first statements of every transaction of the session, which
  // begins at a statement and ends once none is open (session_transaction.h).
  std::vector<std::string> transaction_statements;
};

// PostgreSQL: every transaction read-only by default, auto-commit off.
// Oracle: auto-commit off, each transaction SET TRANSACTION READ ONLY.
// Other: auto-commit off. SQLite: nothing here (its files are attached read-only and the connection
// is query-only, see sqlite_store_guard.h), and auto-commit stays on, since
// an open transaction would block the store's writers.
ReadOnlySetup ReadOnlySessionSetup(Dialect dialect);

// The server settings that decide how a text is read: its quotes and its
// bytes. A stored text can change them for the rest of the session
// (PostgreSQL's set_config, itself a plain query), and the server would then
// read a later text otherwise than this layer's lexer does: with
// standard_conforming_strings off, '\'' is a string and then code to the
// server, but one string to the lexer, which would let a second statement
// (SET SESSION ... READ WRITE; COMMIT; ...) through. So each query first
// checks them; a session whose settings were changed runs no query until
// they are set back at the end of the report run (session_state.h).
struct ReadingSetting {
  const char* name;
  const char* value;
};
std::vector<ReadingSetting> ReadingSettings(Dialect dialect);

class OdbcConnection;
// Throws OracleError naming the setting when one differs: the query below,
// then its row checked.
void CheckReadingSettings(OdbcConnection& connection, Dialect dialect);
// The query that reads the settings back, one column each, in their order.
std::string ReadingSettingsQuery(const std::vector<ReadingSetting>& settings);
// Throws OracleError naming the first setting whose column in the one row
// is not its value (every setting when there is no such row).
void CheckReadingValues(const std::vector<ReadingSetting>& settings,
                        const std::vector<std::vector<std::string>>& rows);

}  // namespace kavrelin::oracle
