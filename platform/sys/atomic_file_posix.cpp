#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/sys/atomic_file_platform.h"

namespace kavrelin::sys {
namespace {

std::string Reason() { return std::strerror(errno); }

// Closes the descriptor on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that a failing close is seen.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

std::string Folder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string WriteNewFile(const std::string& path, std::string_view content, bool owner_only) {
  const mode_t mode = owner_only ? S_IRUSR | S_IWUSR : 0666;
  Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (file.Get() < 0) return Reason();
  while (!content.empty()) {
    const ssize_t count = write(file.Get(), content.data(), content.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return Reason();
    content.remove_prefix(static_cast<std::size_t>(count));
  }
  return file.Close() ? "" : Reason();
}

std::string FlushAndRename(const std::string& temporary, const std::string& target) {
  Descriptor file(open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0 || fsync(file.Get()) != 0 || !file.Close()) return Reason();
  if (rename(temporary.c_str(), target.c_str()) != 0) return Reason();
  // The folder's entry is made durable too, so the renamed file survives a
  // crash; a folder that cannot be synced is no failure of the write.
  Descriptor folder(open(Folder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) fsync(folder.Get());
  return "";
}

// No MAX_PATH here: every path reaches the system as it is.
std::string LongPathForm(const std::string& path) { return path; }

}  // namespace kavrelin::sys
