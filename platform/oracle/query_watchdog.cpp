#include "platform/oracle/query_watchdog.h"

namespace kavrelin::oracle {

QueryWatchdog::~QueryWatchdog() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void QueryWatchdog::Arm(SQLHSTMT statement, Clock::time_point deadline) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    statement_ = statement;
    deadline_ = deadline;
    cancelled_ = false;
    if (!thread_.joinable()) thread_ = std::thread([this] { Watch(); });
  }
  changed_.notify_all();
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
      changed_.wait(lock);
    } else if (Clock::now() < deadline_) {
      changed_.wait_until(lock, deadline_);
    } else {
      SQLCancel(statement_);
      cancelled_ = true;
    }
  }
}

}  // namespace kavrelin::oracle
