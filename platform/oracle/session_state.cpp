/*
 * Remembers a PostgreSQL session's settings and puts changed ones back later. Capture stores name
 * and value pairs together with a query that also unlocks; Restore runs that query, compares its
 * values with the pairs by position, writes back the differing ones, commits and reads again to
 * confirm. Capture has to come first: until it has succeeded, and for other dialects, the list is
 * empty and Restore returns without touching the server.
 */
#include "platform/oracle/session_state.h"

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

// Column 1 releases the session's advisory locks (a void function, so it is
// counted); the settings follow in the order of the list.
std::string ReadQuery(const std::vector<std::string>& names, bool unlock) {
  std::string query = "SELECT ";
  query += unlock
               ? "(SELECT count(*) FROM (SELECT pg_catalog.pg_advisory_unlock_all()) AS unlocked)"
               : "0";
  for (const std::string& name : names) query += ", pg_catalog.current_setting('" + name + "')";
  return query;
}

// Drops the leading unlock or 0 column, so index i of the result belongs to name i: 12 names need
// one row of 13 columns.
std::vector<std::string> ReadValues(OdbcConnection& connection, const std::string& query,
                                    size_t count) {
  const std::vector<std::vector<std::string>> rows = connection.Run(query);
  if (rows.size() != 1 || rows[0].size() != count + 1)
    throw OracleError("The session's settings cannot be read");
  return {rows[0].begin() + 1, rows[0].end()};
}

}  // namespace

std::vector<std::string> SessionSettingNames(Dialect dialect) {
  if (dialect != Dialect::PostgreSQL) return {};
  return {"DateStyle",
          "IntervalStyle",
          "TimeZone",
          "search_path",
          "extra_float_digits",
          "bytea_output",
          "standard_conforming_strings",
          "client_encoding",
          "default_transaction_read_only",
          "default_transaction_isolation",
          "statement_timeout",
          "role"};
}

void SessionState::Capture(OdbcConnection& connection, Dialect dialect) {
  // Cleared before anything can throw, so a failed Capture leaves Restore nothing to do rather
  // than the values of an earlier one.
  settings_.clear();
  read_query_.clear();
  const std::vector<std::string> names = SessionSettingNames(dialect);
  if (names.empty()) return;
  const std::vector<std::string> values =
      ReadValues(connection, ReadQuery(names, false), names.size());
  connection.Rollback();
  for (size_t index = 0; index < names.size(); ++index)
    settings_.emplace_back(names[index], values[index]);
  read_query_ = ReadQuery(names, true);
}

void SessionState::Restore(OdbcConnection& connection) {
  if (settings_.empty()) return;
  // Its destructor rolls back on each way out, thrown errors included, so the reads leave no
  // transaction open.
  struct EndsTransaction {
    OdbcConnection& connection;
    ~EndsTransaction() { connection.Rollback(); }
  } ends{connection};
  std::vector<std::string> values = ReadValues(connection, read_query_, settings_.size());
  bool changed = false;
  for (size_t index = 0; index < settings_.size(); ++index) {
    if (values[index] == settings_[index].second) continue;
    // The false makes the setting last for the session, not just this transaction.
    connection.Run("SELECT pg_catalog.set_config(?, ?, false)",
                   {settings_[index].first, settings_[index].second});
    changed = true;
  }
  // The rollback on this return does not undo the unlock: session-level advisory locks ignore
  // transactions.
  if (!changed) return;
  // A setting made in a transaction lasts only once it is committed; the
  // transaction is read-only and holds nothing else.
  connection.Commit();
  values = ReadValues(connection, read_query_, settings_.size());
  for (size_t index = 0; index < settings_.size(); ++index) {
    if (values[index] != settings_[index].second) {
      throw OracleError("The session's setting " + settings_[index].first + " is '" +
                        values[index] + "' and cannot be set back to '" + settings_[index].second +
                        "'");
    }
  }
}

}  // namespace kavrelin::oracle
