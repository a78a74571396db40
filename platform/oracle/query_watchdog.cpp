#include "platform/oracle/query_watchdog.h"

#include "platform/oracle/odbc_diagnostics.h"

namespace kavrelin::oracle {

QueryWatchdog::QueryWatchdog(SQLHDBC connection, Cancel cancel) {
  if (cancel == Cancel::AnIdleStatement) {
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, connection, &idle_statement_), SQL_HANDLE_DBC,
              connection, "The query time limit cannot be kept");
  }
}

QueryWatchdog::~QueryWatchdog() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (idle_statement_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, idle_statement_);
}

// The thread is woken only when it waits for no deadline or for a later
// one than this call's: a statement's calls come with deadlines that never
// go back, so reading rows one call after another wakes it at most once.
void QueryWatchdog::Arm(SQLHSTMT statement, Clock::time_point deadline) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    statement_ = statement;
    deadline_ = deadline;
    cancelled_ = false;
    if (!thread_.joinable()) {
      thread_ = std::thread([this] { Watch(); });
    } else {
      wake = idle_ || deadline < sleeping_until_;
    }
  }
  if (wake) changed_.notify_one();
}

bool QueryWatchdog::Disarm() {
  const std::lock_guard<std::mutex> lock(mutex_);
  statement_ = SQL_NULL_HSTMT;
  return cancelled_;
}

// SQLCancel is called with the lock held, so Disarm waits for it to return
// and the handle is never touched after the call it watched has ended.
void QueryWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (statement_ == SQL_NULL_HSTMT || cancelled_) {
      idle_ = true;
      changed_.wait(lock);
      idle_ = false;
    } else if (Clock::now() < deadline_) {
      sleeping_until_ = deadline_;
      changed_.wait_until(lock, sleeping_until_);
      sleeping_until_ = Clock::time_point::max();
    } else {
      SQLCancel(idle_statement_ != SQL_NULL_HSTMT ? idle_statement_ : statement_);
      cancelled_ = true;
    }
  }
}

}  // namespace kavrelin::oracle
