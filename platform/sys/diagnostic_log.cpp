// The log file part of the diagnostic sink, shared by both builds.
#include "platform/sys/diagnostic_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <vector>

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

// The log file last found unwritable, so that it is said once, not at every
// line of a day's run.
std::string& UnwritablePath() {
  static std::string path;
  return path;
}

std::string& Context() {
  static std::string context;
  return context;
}

int& EchoHolds() {
  static int holds = 0;
  return holds;
}

std::vector<std::string>& HeldLines() {
  static std::vector<std::string> lines;
  return lines;
}

// "2026-12-23T23:30:01Z": UTC, so lines from hosts in other zones sort.
std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);  // under Lock()
  char text[32] = "";
  if (utc != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
  return text;
}

}  // namespace

void Diagnostic(const std::string& text) {
  try {
    std::lock_guard<std::mutex> guard(Lock());
    const std::string line = "Kavrelin: " + (Context().empty() ? "" : Context() + ": ") + text;
    if (EchoHolds() > 0) {
      HeldLines().push_back(line);
    } else {
      WriteDiagnosticToPlatform(line);
    }
    if (FilePath().empty()) return;
    errno = 0;
    std::ofstream file = OpenDiagnosticFile(FilePath());
    if (file) {
      file << Timestamp() << ' ' << line << '\n';
      UnwritablePath().clear();
      return;
    }
    // Said once, where the line itself went: an administrator who finds the
    // file empty learns why from the program's own output.
    if (UnwritablePath() == FilePath()) return;
    UnwritablePath() = FilePath();
    const int reason = errno;
    WriteDiagnosticToPlatform("Kavrelin: the log file " + FilePath() + " cannot be written (" +
                              (reason != 0 ? std::strerror(reason) : "cannot be opened") +
                              "); its lines go only here until it can");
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

DiagnosticContext::DiagnosticContext(const std::string& context) {
  try {
    std::lock_guard<std::mutex> guard(Lock());
    previous_ = Context();
    Context() = context;
  } catch (...) {
  }
}

DiagnosticContext::~DiagnosticContext() {
  try {
    std::lock_guard<std::mutex> guard(Lock());
    Context() = std::move(previous_);
  } catch (...) {
  }
}

HeldDiagnosticEcho::HeldDiagnosticEcho() {
  std::lock_guard<std::mutex> guard(Lock());
  ++EchoHolds();
}

HeldDiagnosticEcho::~HeldDiagnosticEcho() {
  try {
    std::lock_guard<std::mutex> guard(Lock());
    if (--EchoHolds() > 0) return;
    for (const std::string& line : HeldLines()) WriteDiagnosticToPlatform(line);
    HeldLines().clear();
  } catch (...) {
  }
}

}  // namespace kavrelin::sys
