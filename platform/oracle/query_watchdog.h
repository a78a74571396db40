// QueryWatchdog: the time limit of a query's whole execution, which the
// servers' own limits (one statement each) do not keep for a cursor's
// stream of rows, and which is the only limit on SQLite. While a call into
// the driver runs for a statement, the watchdog holds its deadline; a call
// still running then is stopped with SQLCancel from the watchdog's thread
// (psqlODBC asks the server to cancel it, the SQLite driver interrupts the
// connection's work). One watchdog per connection; its thread starts with
// the first armed call and ends with the watchdog.
//
// SQLite's driver, built outside Windows, has no lock of its own: its
// SQLCancel interrupts the connection and then closes the statement's
// cursor, under the feet of the call still running on it. So on SQLite the
// watchdog cancels a statement of its own on the same connection, on which
// nothing ever runs: the interrupt stops the running call, and the cursor
// closed is the idle one's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/oracle/odbc_text.h"

namespace kavrelin::oracle {

class QueryWatchdog {
 public:
  using Clock = std::chrono::steady_clock;

  // Which statement SQLCancel is called on.
  enum class Cancel { TheRunningStatement, AnIdleStatement };

  // `connection` must outlive the watchdog. Throws OracleError when the idle
  // statement cannot be allocated.
  QueryWatchdog(SQLHDBC connection, Cancel cancel);
  ~QueryWatchdog();
  QueryWatchdog(const QueryWatchdog&) = delete;
  QueryWatchdog& operator=(const QueryWatchdog&) = delete;

  // From now until Disarm, `statement` is cancelled once `deadline` passes.
  // One call is armed at a time (a connection's calls come one by one).
  void Arm(SQLHSTMT statement, Clock::time_point deadline);
  // Ends the watch; true when the statement was cancelled. Once it returns
  // the watchdog no longer touches the statement.
  bool Disarm();

 private:
  void Watch();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  SQLHSTMT idle_statement_ = SQL_NULL_HSTMT;  // AnIdleStatement: cancelled instead
  SQLHSTMT statement_ = SQL_NULL_HSTMT;
  Clock::time_point deadline_;
  bool cancelled_ = false;
  bool stopping_ = false;
  bool idle_ = false;  // the thread waits for an Arm
  Clock::time_point sleeping_until_ = Clock::time_point::max();
};

}  // namespace kavrelin::oracle
