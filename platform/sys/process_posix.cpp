/*
 * Looks programs up on PATH and runs them by fork and execvp, each argument passed as its own
 * string. Both runners build the argument vector first, replace the child with the program and
 * reap it through WaitForExit. The capturing one also ties the child's output to a pipe and
 * collects it.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/sys/process.h"

namespace kavrelin::sys {

bool CommandExists(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return false;
  const std::string paths(path);
  std::size_t start = 0;
  // The <= admits an empty last entry: for "/bin:" start reaches 5, the size, and substr yields
  // "", which is skipped.
  while (start <= paths.size()) {
    const std::size_t end = paths.find(':', start);
    std::string candidate =
        paths.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!candidate.empty()) {
      candidate += '/';
      candidate += name;
      if (access(candidate.c_str(), X_OK) == 0) return true;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

namespace {

// The argument vector is built before the fork: the child only execs.
std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int WaitForExit(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv = ArgumentVector(program, arguments);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execvp(program.c_str(), argv.data());
    // _exit, unlike exit, does not flush stdio buffers copied from the parent, which could write
    // their text twice.
    _exit(127);
  }
  return WaitForExit(child);
}

ProgramOutput RunProgramCapturingOutput(const std::string& program,
                                        const std::vector<std::string>& arguments) {
  std::vector<char*> argv = ArgumentVector(program, arguments);
  ProgramOutput result;
  int pipe_ends[2] = {-1, -1};
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return result;
  const pid_t child = fork();
  if (child < 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return result;
  }
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // The copies dup2 makes lack close-on-exec, so they survive execvp while the pipe's own ends
    // close.
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(pipe_ends[1], STDOUT_FILENO) < 0 ||
        dup2(pipe_ends[1], STDERR_FILENO) < 0)
      _exit(127);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  // With a write end still open here, read would never return 0 and the loop would not end.
  close(pipe_ends[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(pipe_ends[0], buffer, sizeof buffer);
    if (count > 0) {
      result.output.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_ends[0]);
  // Waited for only after the pipe is drained: a child that fills it blocks in write and would
  // never exit.
  result.status = WaitForExit(child);
  return result;
}

}  // namespace kavrelin::sys
