/*
 * Keeps one counter in a function-local static, shared by all scopes.
 */
#include "platform/sys/user_wait.h"

namespace kavrelin::sys {
namespace {

uint64_t& Count() {
  static uint64_t count = 0;
  return count;
}

}  // namespace

uint64_t UserWaits() { return Count(); }

UserWaitScope::UserWaitScope() { ++Count(); }

// Raised again, so a count taken during the wait is outdated too.
UserWaitScope::~UserWaitScope() { ++Count(); }

}  // namespace kavrelin::sys
