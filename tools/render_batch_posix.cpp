// Worker processes for a render batch (Linux): the parent forks them before
// any logon, so each holds a session of its own and nothing of the parent's
// (no connection, no font state, no thread) is shared. They take the next
// report from a counter in shared memory, so a slow report holds up only
// its own worker, and send one line per report through a pipe; the parent
// prints the progress and the summary.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/render_batch.h"

namespace kavrelin::tools {
namespace {

// A line longer than this is cut; up to PIPE_BUF a write() to a pipe is
// never interleaved with another worker's.
constexpr std::size_t kMaxLine = 3500;
constexpr char kLogonFailedLine[] = "logon-failed\n";

void WriteAll(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    written += static_cast<std::size_t>(count);
  }
}

// "<index> <result> <text>\n", the text on one line.
std::string OutcomeLine(std::size_t index, const ReportOutcome& outcome) {
  std::string text = outcome.text.substr(0, kMaxLine);
  for (char& letter : text)
    if (letter == '\n' || letter == '\r') letter = ' ';
  return std::to_string(index) + " " + std::to_string(static_cast<int>(outcome.result)) + " " +
         text + "\n";
}

[[noreturn]] void RunWorker(const std::vector<BatchReport>& reports, const BatchSession& session,
                            std::atomic<std::size_t>& next, int pipe_out) {
  int code = kSuccess;
  try {
    const bool logged_on = RunSession(
        reports, [&] { return next.fetch_add(1); }, session,
        [&](std::size_t index, const ReportOutcome& outcome) {
          WriteAll(pipe_out, OutcomeLine(index, outcome));
        });
    if (!logged_on) {
      WriteAll(pipe_out, kLogonFailedLine);
      code = kLogonFailed;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin render: worker %d: %s\n", static_cast<int>(getpid()),
                 error.what());
    code = kReportNotProduced;
  }
  std::fflush(nullptr);
  _exit(code);  // the parent's copies of static objects are not ours to destroy
}

class SharedCounter {
 public:
  SharedCounter() {
    memory_ = mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory_ == MAP_FAILED) throw std::runtime_error("cannot share the batch counter");
    counter_ = new (memory_) std::atomic<std::size_t>(0);
  }
  ~SharedCounter() { munmap(memory_, sizeof(std::atomic<std::size_t>)); }
  SharedCounter(const SharedCounter&) = delete;
  SharedCounter& operator=(const SharedCounter&) = delete;
  std::atomic<std::size_t>& Get() { return *counter_; }

 private:
  void* memory_ = nullptr;
  std::atomic<std::size_t>* counter_ = nullptr;
};

class Pipe {
 public:
  Pipe() {
    if (pipe(ends_) != 0) throw std::runtime_error("cannot make a pipe for the workers");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int Read() const { return ends_[0]; }
  int Write() const { return ends_[1]; }
  void CloseRead() { Close(ends_[0]); }
  void CloseWrite() { Close(ends_[1]); }

 private:
  static void Close(int& end) {
    if (end >= 0) close(end);
    end = -1;
  }
  int ends_[2] = {-1, -1};
};

// Reads the workers' lines until every worker has closed the pipe.
void Collect(int pipe_in, const std::vector<BatchReport>& reports, BatchProgress& progress,
             std::vector<bool>& reported, int& logon_failures) {
  std::string buffer;
  char chunk[4096];
  for (;;) {
    const ssize_t count = read(pipe_in, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(count));
    std::size_t end;
    while ((end = buffer.find('\n')) != std::string::npos) {
      const std::string line = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      if (line + "\n" == kLogonFailedLine) {
        ++logon_failures;
        continue;
      }
      char* rest = nullptr;
      const unsigned long long index = std::strtoull(line.c_str(), &rest, 10);
      if (index >= reports.size() || !rest || *rest != ' ' || reported[index]) continue;
      const int result = static_cast<int>(std::strtol(rest + 1, &rest, 10));
      ReportOutcome outcome{static_cast<ReportResult>(result), *rest ? rest + 1 : ""};
      reported[index] = true;
      progress.Report(reports[index], outcome);
    }
  }
}

}  // namespace

int RunInWorkers(const std::vector<BatchReport>& reports, int jobs, const BatchSession& session,
                 BatchProgress& progress) {
  SharedCounter next;
  Pipe lines;
  const int workers =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), reports.size()));
  std::vector<pid_t> children;
  std::fflush(nullptr);  // nothing buffered is written twice
  for (int worker = 0; worker < workers; ++worker) {
    const pid_t child = fork();
    if (child < 0) break;
    if (child == 0) {
      lines.CloseRead();
      RunWorker(reports, session, next.Get(), lines.Write());
    }
    children.push_back(child);
  }
  lines.CloseWrite();
  if (children.empty()) throw std::runtime_error("cannot start a worker process");
  std::vector<bool> reported(reports.size(), false);
  int logon_failures = 0;
  Collect(lines.Read(), reports, progress, reported, logon_failures);
  for (const pid_t child : children) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (logon_failures == static_cast<int>(children.size())) {
    std::fprintf(stderr, "kavrelin render: the logon failed\n");
    return kLogonFailed;
  }
  if (logon_failures > 0)
    std::fprintf(stderr, "kavrelin render: %d of %zu workers could not log on\n", logon_failures,
                 children.size());
  for (std::size_t index = 0; index < reports.size(); ++index)
    if (!reported[index]) progress.Lost(reports[index]);
  return kSuccess;
}

}  // namespace kavrelin::tools
