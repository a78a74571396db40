/*
 * Prints diagnostic lines to stderr and opens the log for appending, so earlier entries stay.
 */
#include <cstdio>

#include "platform/sys/diagnostic_log_platform.h"

namespace kavrelin::sys {

void WriteDiagnosticToPlatform(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
}

std::ofstream OpenDiagnosticFile(const std::string& path) {
  return std::ofstream(path, std::ios::app);
}

}  // namespace kavrelin::sys
