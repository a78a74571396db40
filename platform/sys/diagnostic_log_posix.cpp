#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/sys/diagnostic_log_platform.h"

namespace kavrelin::sys {

void WriteDiagnosticToPlatform(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

// A FIFO named as the log file would hold open() until something reads it,
// and with it the report that logs: it is first opened with O_NONBLOCK, which
// fails at once (ENXIO) when nothing reads. A file that does not exist yet is
// left to the stream, which creates it.
std::ofstream OpenDiagnosticFile(const std::string& path) {
  const int probe = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (probe < 0 && errno != ENOENT) {
    const int reason = errno;
    std::ofstream refused;
    refused.setstate(std::ios::failbit);
    errno = reason;
    return refused;
  }
  if (probe >= 0) ::close(probe);
  return std::ofstream(path, std::ios::app);
}

}  // namespace kavrelin::sys
