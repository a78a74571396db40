#include "platform/oracle/wait_cursor.h"

namespace kavrelin::oracle {

WaitCursorScope::WaitCursorScope(bool) {}
WaitCursorScope::~WaitCursorScope() = default;

}  // namespace kavrelin::oracle
