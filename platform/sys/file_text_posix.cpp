#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/sys/file_text.h"

namespace kavrelin::sys {
namespace {

[[noreturn]] void CannotRead(const std::string& path, const char* reason) {
  throw std::runtime_error("cannot read " + path + ": " + reason);
}

}  // namespace

// O_NONBLOCK, then fstat: a FIFO (or a device) named in the file's place
// is refused at once instead of holding open() or read() until something
// writes to it. A regular file reads as it would without the flag.
std::string ReadFileText(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) CannotRead(path, std::strerror(errno));
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file);
    CannotRead(path, "not a regular file");
  }
  std::string content;
  char chunk[65536];
  ssize_t count = 0;
  while ((count = read(file, chunk, sizeof chunk)) > 0)
    content.append(chunk, static_cast<std::size_t>(count));
  const int reason = errno;
  close(file);
  if (count < 0) CannotRead(path, std::strerror(reason));
  return content;
}

}  // namespace kavrelin::sys
