// Other programs: whether one is on the PATH, and running one with its
// arguments as separate words, never through a shell, so no argument can
// change what runs. Linux build (the terminal preview prints through lp).
#pragma once

#include <string>
#include <vector>

namespace kavrelin::sys {

// True when an executable file of that name is in a folder of PATH. A name
// with a slash is not looked up.
bool CommandExists(const std::string& name);

// Runs the program (looked up on PATH) with the arguments and waits for
// it; its exit status, or -1 when it could not be started or did not exit
// normally.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments);

struct ProgramOutput {
  int status = -1;     // as RunProgram's
  std::string output;  // what it wrote to stdout and stderr, in order
};

// RunProgram with the program's stdout and stderr collected instead of
// reaching this process's terminal (a full-screen terminal must not be
// written over), and its stdin empty.
ProgramOutput RunProgramCapturingOutput(const std::string& program,
                                        const std::vector<std::string>& arguments);

}  // namespace kavrelin::sys
