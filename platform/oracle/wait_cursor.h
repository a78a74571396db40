// WaitCursorScope: the SQL-wait mouse pointer while a statement runs, for
// datasets and the session that ask for it. Windows shows the hourglass and
// puts the previous pointer back; elsewhere there is no pointer to change.
#pragma once

namespace kavrelin::oracle {

class WaitCursorScope {
 public:
  explicit WaitCursorScope(bool enabled);
  ~WaitCursorScope();
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  // Read by the Windows back end only; elsewhere there is no pointer.
  [[maybe_unused]] void* previous_ = nullptr;  // the pointer shown before, when one was replaced
  [[maybe_unused]] bool active_ = false;
};

}  // namespace kavrelin::oracle
