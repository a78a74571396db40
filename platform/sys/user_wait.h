// The times the process has waited on its user: a modal dialog, a message
// box, a preview. What the library reads from a store between two such
// waits is its own work of milliseconds; across one, a person may take
// minutes, and others may change the store meanwhile. A check that holds
// only while nothing changed under it (the SQLite schema state) is kept
// between waits and read again after one.
#pragma once

#include <cstdint>

namespace kavrelin::sys {

// Grows at the start and at the end of every wait (one thread: the host's).
uint64_t UserWaits();

// Marks one wait on the user for as long as it lives.
class UserWaitScope {
 public:
  UserWaitScope();
  ~UserWaitScope();
  UserWaitScope(const UserWaitScope&) = delete;
  UserWaitScope& operator=(const UserWaitScope&) = delete;
};

}  // namespace kavrelin::sys
