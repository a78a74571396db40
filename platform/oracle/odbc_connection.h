// OdbcConnection: the environment and connection handles of one logon. It
// connects with SQLConnectW only, so the data source name, user and password
// travel as three separate values and none of them can add a connection
// attribute.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oracle/odbc_text.h"
#include "platform/oracle/oracle_session.h"
#include "platform/oracle/query_watchdog.h"

namespace kavrelin::oracle {

class OdbcConnection {
 public:
  // What a connection may do. Report sessions are read-only at the server
  // (read_only_session.h); only a tool that stores what it is given, such
  // as the template import, asks for a connection that may write, and it
  // then commits each statement as it runs (auto-commit).
  enum class Access { ReadOnly, ReadWrite };

  // Throws OracleError with the driver's message; the password never
  // appears in it, and no copy of it is left in our memory once this
  // returns. The caller owns the connection; destroying it disconnects.
  // `time_limit` (zero: none) bounds every query of the connection: a
  // QueryWatchdog, and besides it on PostgreSQL the server's
  // statement_timeout, set for the session, on Oracle the driver's query
  // timeout.
  static std::unique_ptr<OdbcConnection> Connect(const std::string& dsn, const std::string& user,
                                                 std::string_view password,
                                                 Access access = Access::ReadOnly,
                                                 std::chrono::seconds time_limit = {});
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  SQLHDBC Handle() const { return connection_; }
  // SQL_DBMS_NAME, as the driver reports it ("Oracle", "SQLite", "PostgreSQL").
  const std::string& DbmsName() const { return dbms_name_; }
  Dialect SessionDialect() const { return dialect_; }

  // Rolls back the open transaction, if any; errors are ignored because
  // this runs while logging off.
  void Rollback() noexcept;
  // Commits the open transaction: only the session's own reset does, to
  // keep a setting it set back (session_state.h). Throws OracleError.
  void Commit();
  // Runs the statements that make a new transaction read-only, where the
  // dialect sets that per transaction (read_only_session.h): the first
  // statements of the transaction. Throws OracleError.
  void BeginReadOnlyTransaction();

  // Runs a statement the layer itself issues, with text parameters (null
  // when empty) bound to its `?` markers, and returns the rows as text (null
  // reads as empty).
  std::vector<std::vector<std::string>> Run(
      const std::string& sql, const std::vector<std::optional<std::string>>& parameters = {});

  // The time limit of each query, zero for none; and the watchdog that
  // keeps it over a whole execution (nullptr without a limit).
  std::chrono::seconds TimeLimit() const { return time_limit_; }
  QueryWatchdog* Watchdog() { return watchdog_.get(); }

 private:
  OdbcConnection() = default;
  void ReadDialect();
  // The read-only setup of the dialect, at connect. Throws OracleError.
  void MakeReadOnly();
  // The time limit of the connection's queries, at connect, before
  // MakeReadOnly. Throws OracleError.
  void LimitQueries(std::chrono::seconds time_limit);

  SQLHENV environment_ = SQL_NULL_HENV;
  SQLHDBC connection_ = SQL_NULL_HDBC;
  bool connected_ = false;
  std::string dbms_name_;
  Dialect dialect_ = Dialect::Other;
  std::chrono::seconds time_limit_{0};
  std::unique_ptr<QueryWatchdog> watchdog_;
};

// Maps SQL_DBMS_NAME to the dialect whose SQL the layer adapts to.
Dialect DialectFromDbmsName(const std::string& dbms_name);

}  // namespace kavrelin::oracle
