// A FIFO made where a test's code expects a file, and a watch on it: if the
// code is still holding the FIFO open after a few seconds (blocked in open()
// or read(), waiting for a writer that never comes), the watch opens the
// writing end and closes it, so the code returns and the test can fail
// rather than hang. Linux builds only (mkfifo).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kavrelin::testing {

// Makes a FIFO at `path`, runs `read`, and says whether `read` was still
// holding the FIFO after `patience` (it had to be let go). What `read`
// throws is thrown on when it did not block. The FIFO is removed afterwards.
inline bool BlocksOnFifo(const std::string& path, const std::function<void()>& read,
                         std::chrono::seconds patience = std::chrono::seconds(3)) {
  unlink(path.c_str());
  if (mkfifo(path.c_str(), 0600) != 0) return true;
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool blocked = false;
  std::thread watch([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (finished.wait_for(lock, patience, [&] { return done; })) return;
    blocked = true;
    // A writer's open without a reader fails (ENXIO); keep trying until the
    // reader's side is open, then let it see the end of the data.
    while (!done) {
      lock.unlock();
      const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) close(writer);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      lock.lock();
    }
  });
  std::exception_ptr thrown;
  try {
    read();
  } catch (...) {
    thrown = std::current_exception();
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  finished.notify_all();
  watch.join();
  unlink(path.c_str());
  if (thrown && !blocked) std::rethrow_exception(thrown);
  return blocked;
}

}  // namespace kavrelin::testing
