/*
 * Asks whether both standard descriptors are terminals, and sets variables in this process's
 * environment, replacing values already there.
 */
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tools/host/report_command.h"
#include "tools/host/report_terminal.h"

namespace kavrelin::tools {

bool IsInteractiveTerminal() { return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0; }

void SetLibraryEnvironment(const char* name, const std::string& value) {
  setenv(name, value.c_str(), 1);
}

}  // namespace kavrelin::tools
