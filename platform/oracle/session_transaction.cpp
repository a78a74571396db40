#include "platform/oracle/session_transaction.h"

namespace kavrelin::oracle {

bool HasSessionTransactions(Dialect dialect) { return dialect != Dialect::SQLite; }

void SessionTransaction::BeforeStatement(ServerChannel& channel) {
  used_ = true;
  if (open_ || !HasSessionTransactions(dialect_)) return;
  // Oracle's SET TRANSACTION READ ONLY must be the transaction's first
  // statement; it is marked open only once the server has taken it.
  channel.Send(ServerStep::BeginReadOnly);
  open_ = true;
}

void SessionTransaction::StatementEnded(ServerChannel& channel, bool others_fetching) noexcept {
  if (!open_ || others_fetching) return;
  open_ = false;
  try {
    channel.Send(ServerStep::Rollback);
  } catch (...) {
    // A rollback the server cannot take leaves nothing to end.
  }
}

void SessionTransaction::EndRun(ServerChannel& channel) {
  if (!used_) return;
  used_ = false;
  channel.Send(ServerStep::CloseCursors);
  if (HasSessionTransactions(dialect_)) {
    open_ = false;
    channel.Send(ServerStep::Rollback);
  }
  if (dialect_ == Dialect::PostgreSQL) channel.Send(ServerStep::ResetSession);
}

void SessionTransaction::LogOff(ServerChannel& channel) noexcept {
  used_ = false;
  open_ = false;
  try {
    channel.Send(ServerStep::CloseCursors);
    if (HasSessionTransactions(dialect_)) channel.Send(ServerStep::Rollback);
  } catch (...) {
    // The connection goes all the same.
  }
}

}  // namespace kavrelin::oracle
