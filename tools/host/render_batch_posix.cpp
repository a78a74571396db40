// Worker processes for a render batch (Linux): the parent forks them before
// any logon, so each holds a session of its own and nothing of the parent's
// (no connection, no font state, no thread) is shared. They take the next
// report from a counter in shared memory, so a slow report holds up only
// its own worker, and send one line per report through a pipe; the parent
// prints the progress and the summary.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/host/render_batch.h"

namespace kavrelin::tools {
namespace {

bool WriteAll(int descriptor, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    written += static_cast<std::size_t>(count);
  }
  return true;
}

[[noreturn]] void RunForkedWorker(const std::vector<BatchReport>& reports,
                                  const BatchSession& session, std::atomic<std::size_t>& next,
                                  int pipe_out) {
  const int code = RunWorkerSession(
      reports, [&] { return next.fetch_add(1); }, session,
      [&](const std::string& line) { return WriteAll(pipe_out, line); },
      static_cast<long>(getpid()));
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
void Collect(int pipe_in, WorkerTally& tally) {
  std::string buffer;
  char chunk[4096];
  for (;;) {
    const ssize_t count = read(pipe_in, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    tally.Feed(buffer, std::string_view(chunk, static_cast<std::size_t>(count)));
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
      RunForkedWorker(reports, session, next.Get(), lines.Write());
    }
    children.push_back(child);
  }
  lines.CloseWrite();
  if (children.empty()) throw std::runtime_error("cannot start a worker process");
  WorkerTally tally(reports, progress);
  Collect(lines.Read(), tally);
  for (const pid_t child : children) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return tally.Finish(children.size());
}

// Forked workers need no command line of their own.
int RunAsWorker(const std::string&, const BatchSession&) {
  std::fprintf(stderr,
               "kavrelin render: --worker is for the worker processes of the Windows build\n");
  return kUsage;
}

}  // namespace kavrelin::tools
