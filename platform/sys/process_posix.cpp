/*
 * Finds a command by trying each PATH folder with access, and runs one with fork and execvp while
 * the parent blocks in waitpid; the two functions share no state and neither calls the other.
 */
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
  while (start <= paths.size()) {
    const std::size_t end = paths.find(':', start);
    std::string candidate =
        paths.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty PATH entry is skipped, so it does not stand for the current folder here.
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

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // The argument vector is built before the fork: the child only execs.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execvp(program.c_str(), argv.data());
    // _exit, unlike exit, runs none of the parent's exit handlers and does not flush its copied
    // stdio buffers a second time.
    _exit(127);
  }
  int status = 0;
  // A signal handler can interrupt the wait with EINTR while the child still runs, so only other
  // errors end it.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kavrelin::sys
