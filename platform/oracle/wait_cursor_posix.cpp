#include "platform/oracle/wait_cursor.h"

namespace kavrelin::oracle {

WaitCursorScope::WaitCursorScope(bool) {}
WaitCursorScope::~WaitCursorScope() {}  // no pointer was changed, none to put back

}  // namespace kavrelin::oracle
