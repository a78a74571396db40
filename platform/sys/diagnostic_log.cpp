// The log file part of the diagnostic sink, shared by both builds.
#include "platform/sys/diagnostic_log.h"

#include <fstream>
#include <mutex>

#include "platform/sys/diagnostic_log_platform.h"

namespace kavrelin::sys {
namespace {

// The library runs on its caller's thread; the lock only guards against a
// host that calls it from two threads anyway.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::string& FilePath() {
  static std::string path;
  return path;
}

}  // namespace

void Diagnostic(const std::string& text) {
  try {
    const std::string line = "Kavrelin: " + text;
    WriteDiagnosticToPlatform(line);
    std::lock_guard<std::mutex> guard(Lock());
    if (FilePath().empty()) return;
    std::ofstream file = OpenDiagnosticFile(FilePath());
    if (file) file << line << '\n';
  } catch (...) {
    // A diagnostic that cannot be written is dropped: it must never turn
    // into a failure of the operation that reported it.
  }
}

void SetDiagnosticFile(const std::string& path) {
  try {
    std::lock_guard<std::mutex> guard(Lock());
    FilePath() = path;
  } catch (...) {
  }
}

}  // namespace kavrelin::sys
