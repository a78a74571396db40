/*
 * Swaps the pointer on construction and puts it back on destruction.
 */
#include "platform/oracle/odbc_api.h"  // windows.h, lean
#include "platform/oracle/wait_cursor.h"

namespace kavrelin::oracle {

WaitCursorScope::WaitCursorScope(bool enabled) {
  if (!enabled) return;
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  if (wait == nullptr) return;
  previous_ = SetCursor(wait);
  // A separate flag, since SetCursor returns null when no cursor was shown.
  active_ = true;
}

WaitCursorScope::~WaitCursorScope() {
  if (active_) SetCursor(static_cast<HCURSOR>(previous_));
}

}  // namespace kavrelin::oracle
