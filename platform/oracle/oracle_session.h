// OracleSession: one logon to a database through ODBC. It knows the datasets
// built on it, so that logging off closes them. The wide-character ODBC
// functions are used throughout; Wine's ODBC bridge aborts on the others.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oracle/dialect.h"
#include "platform/oracle/session_state.h"
#include "platform/oracle/session_transaction.h"
#include "platform/oracle/sqlite_store_guard.h"
#include "platform/sys/secret_buffer.h"

namespace kavrelin::oracle {

// What a session's queries may take when nothing sets it: five minutes.
inline constexpr std::chrono::seconds kDefaultQueryTimeLimit{300};

class OracleDataSet;
class OdbcConnection;  // the ODBC handles; see odbc_connection.h

class OracleSession : private ServerChannel {
 public:
  OracleSession();
  ~OracleSession() override;
  OracleSession(const OracleSession&) = delete;
  OracleSession& operator=(const OracleSession&) = delete;

  // Setting these does not connect. LogonDatabase is an ODBC data source name.
  // The password is kept only until the next LogOn, which uses it and wipes
  // it: set it again before logging on again.
  void SetLogonUsername(std::string value) { logon_username_ = std::move(value); }
  void SetLogonPassword(sys::SecretText value) { logon_password_ = std::move(value); }
  void SetLogonPassword(std::string_view value) { logon_password_ = sys::SecretText(value); }
  void SetLogonDatabase(std::string value) { logon_database_ = std::move(value); }
  const std::string& LogonUsername() const { return logon_username_; }
  const std::string& LogonDatabase() const { return logon_database_; }

  // Ends any connection, connects with SQLConnectW(dsn, user, password), sets
  // Connected, then runs AfterLogOn. The password is wiped once the
  // connection is made or refused. Throws OracleError with the driver's
  // message when the connection fails; an exception from AfterLogOn leaves
  // the session connected and propagates.
  void LogOn();
  // When connected: rolls back if RollbackOnDisconnect, closes every dataset
  // of the session and clears Connected. Otherwise does nothing.
  void LogOff();
  bool Connected() const;
  void SetConnected(bool connected);  // false is LogOff; true is LogOn

  bool RollbackOnDisconnect() const { return rollback_on_disconnect_; }
  void SetRollbackOnDisconnect(bool value) { rollback_on_disconnect_ = value; }

  // The time limit of every query of the session, from the next LogOn: a
  // query still running after it is stopped and its dataset's open or read
  // throws OracleError naming the limit. Zero: no limit.
  void SetQueryTimeLimit(std::chrono::seconds limit) { query_time_limit_ = limit; }
  std::chrono::seconds QueryTimeLimit() const { return query_time_limit_; }

  // Show the SQL-wait pointer while connecting (a no-op off Windows).
  void SetWaitPointer(bool value) { wait_pointer_ = value; }

  // Runs once the connection exists, at the end of LogOn.
  std::function<void(OracleSession&)> AfterLogOn;

  // The connection, for the datasets; throws "Not logged on" when there is none.
  OdbcConnection& Connection();
  Dialect SessionDialect() const;

  // Called by a dataset before its statement runs: refuses while the
  // session's settings are not what they were at logon, checks that the
  // server still reads texts as the lexer does (read_only_session.h), and
  // begins a transaction where none is open (session_transaction.h).
  void BeforeQuery();
  // Called by a dataset once its statement is gone (all rows read, closed,
  // or failed): the open transaction ends when no statement of the session
  // is still fetching.
  void StatementEnded() noexcept;

  // The end of a report run, and the start of the next: every dataset still
  // fetching stops (its rows stay; read further, it runs its query again),
  // the transaction ends, and the session's state is what it was after
  // logon (session_state.h). When that state cannot be set back the reason
  // is logged and no query runs until the next logon. Nothing when no
  // statement ran since the last call.
  void EndRun() noexcept;

  // The store's program check with the texts this connection has passed
  // (sqlite_store_guard.h).
  SqliteProgramCheck& ProgramCheck() { return program_check_; }

  // Datasets register themselves for the lifetime of the dataset.
  void Attach(OracleDataSet& dataset);
  void Detach(OracleDataSet& dataset);

 private:
  std::string logon_username_;
  sys::SecretText logon_password_;
  std::string logon_database_;
  bool rollback_on_disconnect_ = true;
  bool wait_pointer_ = false;
  std::chrono::seconds query_time_limit_{kDefaultQueryTimeLimit};
  void Send(ServerStep step) override;
  bool AnyFetching() const;

  std::unique_ptr<OdbcConnection> connection_;
  SessionTransaction transaction_{Dialect::Other};
  SessionState state_;
  std::string refusal_;  // why no query runs until the next logon; empty when they do
  SqliteProgramCheck program_check_;
  std::vector<OracleDataSet*> datasets_;
};

// One report run of a session, from construction to destruction: the
// session's EndRun at both ends.
class SessionRun {
 public:
  explicit SessionRun(OracleSession& session) : session_(session) { session_.EndRun(); }
  ~SessionRun() { session_.EndRun(); }
  SessionRun(const SessionRun&) = delete;
  SessionRun& operator=(const SessionRun&) = delete;

 private:
  OracleSession& session_;
};

}  // namespace kavrelin::oracle
