/*
 * Opens and closes one ODBC connection and keeps the datasets that query through it in step with
 * its transaction and settings. A dataset announces each statement with BeforeQuery and its end
 * with StatementEnded; both pass to transaction_, which calls back through Send for the work on
 * the connection. EndRun takes the same path between report runs, and a failure there leaves a
 * text in refusal_ that blocks queries until LogOn clears it.
 */
#include "platform/oracle/oracle_session.h"

#include <algorithm>

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/odbc_locale.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/read_only_session.h"
#include "platform/oracle/sqlite_store_guard.h"
#include "platform/oracle/wait_cursor.h"
#include "platform/sys/diagnostic_log.h"

namespace kavrelin::oracle {

OracleSession::OracleSession() = default;

OracleSession::~OracleSession() { LogOff(); }

void OracleSession::LogOn() {
  LogOff();
  {
    UnicodeConversionScope conversion;
    WaitCursorScope wait(wait_pointer_);
    std::unique_ptr<OdbcConnection> connection;
    try {
      connection = OdbcConnection::Connect(logon_database_, logon_username_, logon_password_.View(),
                                           OdbcConnection::Access::ReadOnly, query_time_limit_);
    } catch (...) {
      logon_password_.Clear();
      throw;
    }
    logon_password_.Clear();
    program_check_.Clear();
    const Dialect dialect = connection->SessionDialect();
    if (dialect == Dialect::SQLite) PrepareSqliteStore(*connection);
    state_.Capture(*connection, dialect);
    transaction_ = SessionTransaction(dialect);
    refusal_.clear();
    // Handed over last: if a step above throws, the local pointer closes the new connection and
    // the session stays logged off.
    connection_ = std::move(connection);
  }
  // Runs after the block, so the wait pointer and the conversion scope have already ended when the
  // handler starts.
  if (AfterLogOn) AfterLogOn(*this);
}

void OracleSession::LogOff() {
  if (!connection_) return;
  // Comes before the reset because the steps it sends back use connection_.
  if (rollback_on_disconnect_) transaction_.LogOff(*this);
  // A dataset may close another from its handlers; walk a copy.
  std::vector<OracleDataSet*> datasets = datasets_;
  for (OracleDataSet* dataset : datasets) dataset->Close();
  program_check_.Clear();
  connection_.reset();
}

bool OracleSession::Connected() const { return connection_ != nullptr; }

void OracleSession::SetConnected(bool connected) {
  // Setting true on a connected session keeps the connection, whereas LogOn would replace it.
  if (connected == Connected()) return;
  if (connected) {
    LogOn();
  } else {
    LogOff();
  }
}

OdbcConnection& OracleSession::Connection() {
  if (!connection_) throw OracleError("Not logged on");
  return *connection_;
}

Dialect OracleSession::SessionDialect() const {
  return connection_ ? connection_->SessionDialect() : Dialect::Other;
}

void OracleSession::BeforeQuery() {
  if (!connection_) return;
  if (!refusal_.empty()) throw OracleError(refusal_);
  transaction_.BeforeStatement(*this);
  try {
    CheckReadingSettings(*connection_, connection_->SessionDialect());
  } catch (...) {
    // The statement will not run, so its end is reported here; otherwise a transaction begun just
    // above could stay open.
    StatementEnded();
    throw;
  }
}

void OracleSession::StatementEnded() noexcept {
  if (!connection_) return;
  transaction_.StatementEnded(*this, AnyFetching());
}

void OracleSession::EndRun() noexcept {
  if (!connection_) return;
  program_check_.NewRun();
  try {
    transaction_.EndRun(*this);
  } catch (const std::exception& error) {
    refusal_ = std::string("The session could not be made as it was at logon (") + error.what() +
               "); no query runs until the next logon";
    sys::Diagnostic(refusal_);
  }
}

bool OracleSession::AnyFetching() const {
  return std::any_of(datasets_.begin(), datasets_.end(),
                     [](const OracleDataSet* dataset) { return dataset->Fetching(); });
}

// Uses connection_ unchecked: the methods that hand this session to transaction_ return early when
// there is none.
void OracleSession::Send(ServerStep step) {
  switch (step) {
    case ServerStep::BeginReadOnly:
      connection_->BeginReadOnlyTransaction();
      break;
    case ServerStep::CloseCursors:
      // Walks the list itself, not a copy, so StopFetching must not attach or detach a dataset.
      for (OracleDataSet* dataset : datasets_) dataset->StopFetching();
      break;
    case ServerStep::Rollback:
      connection_->Rollback();
      break;
    case ServerStep::ResetSession:
      state_.Restore(*connection_);
      break;
  }
}

void OracleSession::Attach(OracleDataSet& dataset) { datasets_.push_back(&dataset); }

void OracleSession::Detach(OracleDataSet& dataset) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), &dataset), datasets_.end());
}

}  // namespace kavrelin::oracle
