/*
 * Keeps one database logon and the transaction shared by its datasets. LogOn builds the connection
 * in a local variable and stores it only when it is ready, while LogOff undoes this in the reverse
 * direction and also runs from the destructor. Attached datasets bracket each statement with
 * BeforeQuery and StatementEnded. Both look at every attached dataset's Fetching state, so a
 * transaction is not replaced or ended under rows still being read.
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
      connection =
          OdbcConnection::Connect(logon_database_, logon_username_, logon_password_.View());
    } catch (...) {
      logon_password_.Clear();
      throw;
    }
    logon_password_.Clear();
    program_check_.Clear();
    // The connection is still local here, so an exception from the preparation closes it and
    // leaves the session logged off.
    if (connection->SessionDialect() == Dialect::SQLite) PrepareSqliteStore(*connection);
    connection_ = std::move(connection);
  }
  // Runs after the block, when the conversion and wait pointer scopes have ended and connection_
  // is already set.
  if (AfterLogOn) AfterLogOn(*this);
}

void OracleSession::LogOff() {
  if (!connection_) return;
  if (rollback_on_disconnect_) connection_->Rollback();
  // A dataset may close another from its handlers; walk a copy.
  std::vector<OracleDataSet*> datasets = datasets_;
  for (OracleDataSet* dataset : datasets) dataset->Close();
  program_check_.Clear();
  // The connection goes last, because a dataset being closed may still call StatementEnded, which
  // uses it.
  connection_.reset();
}

bool OracleSession::Connected() const { return connection_ != nullptr; }

void OracleSession::SetConnected(bool connected) {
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
  try {
    CheckReadingSettings(*connection_, connection_->SessionDialect());
  } catch (...) {
    // The check is itself a query and may have begun a transaction, which must not stay open when
    // the dataset's statement never runs.
    StatementEnded();
    throw;
  }
  if (!RenewsTransactionAtOpen(connection_->SessionDialect())) return;
  for (const OracleDataSet* dataset : datasets_) {
    if (dataset->Fetching()) return;
  }
  connection_->RenewReadOnlyTransaction();
}

void OracleSession::StatementEnded() noexcept {
  if (!connection_ || !EndsTransactionWhenIdle(connection_->SessionDialect())) return;
  for (const OracleDataSet* dataset : datasets_) {
    if (dataset->Fetching()) return;
  }
  connection_->Rollback();
}

void OracleSession::Attach(OracleDataSet& dataset) { datasets_.push_back(&dataset); }

void OracleSession::Detach(OracleDataSet& dataset) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), &dataset), datasets_.end());
}

}  // namespace kavrelin::oracle
