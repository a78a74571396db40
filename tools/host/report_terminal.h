// The command's platform edges: whether a person sits at a terminal, and
// the environment a loaded library reads (report_terminal_posix.cpp,
// report_terminal_win32.cpp).
#pragma once

namespace kavrelin::tools {

// Standard input and output are both a terminal.
bool IsInteractiveTerminal();

}  // namespace kavrelin::tools
