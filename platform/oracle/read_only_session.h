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
  // Run at the start of every transaction of the session.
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
// its next logon.
struct ReadingSetting {
  const char* name;
  const char* value;
};
std::vector<ReadingSetting> ReadingSettings(Dialect dialect);

class OdbcConnection;
// Throws OracleError naming the setting when one differs.
void CheckReadingSettings(OdbcConnection& connection, Dialect dialect);

// Oracle's read-only transaction reads the data as it was when the
// transaction began; a report session lives as long as the host, so a
// dataset that opens while no statement of the session is still fetching
// starts a new one, and sees today's data.
bool RenewsTransactionAtOpen(Dialect dialect);

// PostgreSQL: the session's transactions are read-only as a setting of the
// session, so the one a statement began can end as soon as no statement of
// the session is still open. A host stays logged on all day, and a
// transaction left "idle in transaction" that long holds back VACUUM.
bool EndsTransactionWhenIdle(Dialect dialect);

}  // namespace kavrelin::oracle
