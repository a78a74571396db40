// SessionTransaction: when a report session's transaction begins and ends.
// A host logs on in the morning and runs reports until evening, so nothing
// the server keeps for a transaction (locks, a snapshot, a read-only
// transaction's view of the data) may outlive the statements that need it:
// a transaction begins at the first statement after none was open and ends
// as soon as no statement of the session is still being read, and at the
// end of each report run every statement still open is closed first. Each
// report so reads the data as it is when it runs, and between reports the
// session holds nothing at the server.
#pragma once

#include "platform/oracle/dialect.h"

namespace kavrelin::oracle {

// What the session asks of the server and of its own statements.
enum class ServerStep {
  BeginReadOnly,  // the dialect's statements at the start of a transaction
  CloseCursors,   // every statement still being read is closed (its rows are kept)
  Rollback,       // the open transaction ends; nothing is ever committed
  ResetSession,   // the session's state made what it was after logon
};

class ServerChannel {
 public:
  virtual ~ServerChannel() = default;
  // Throws OracleError when the server refuses.
  virtual void Send(ServerStep step) = 0;
};

class SessionTransaction {
 public:
  explicit SessionTransaction(Dialect dialect) : dialect_(dialect) {}

  // Before each statement of the session runs.
  void BeforeStatement(ServerChannel& channel);
  // Once a statement is gone (read to its end, closed or failed);
  // others_fetching: whether another statement is still being read.
  void StatementEnded(ServerChannel& channel, bool others_fetching) noexcept;
  // At the end of a report run (the preview closed, an error shown) and
  // before the next begins; nothing when no statement ran since the last.
  void EndRun(ServerChannel& channel);
  // Before the connection goes.
  void LogOff(ServerChannel& channel) noexcept;

  bool TransactionOpen() const { return open_; }

 private:
  Dialect dialect_;
  bool open_ = false;  // a statement ran since the last rollback
  bool used_ = false;  // a statement ran since the last end of a run
};

// Whether the dialect has transactions of the session's own to end (SQLite
// runs in auto-commit: each statement is its own).
bool HasSessionTransactions(Dialect dialect);

}  // namespace kavrelin::oracle
