// The library keeps its own C runtime, which copies the process environment
// when it is loaded: the variables are set in the process environment block
// before the library is loaded.
#include <io.h>
#include <windows.h>

#include <string>

#include "platform/sys/wide_text_win32.h"
#include "tools/host/report_command.h"
#include "tools/host/report_terminal.h"

namespace kavrelin::tools {

using sys::Wide;

bool IsInteractiveTerminal() { return _isatty(0) != 0 && _isatty(1) != 0; }

void SetLibraryEnvironment(const char* name, const std::string& value) {
  SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
  _putenv_s(name, value.c_str());
}

}  // namespace kavrelin::tools
