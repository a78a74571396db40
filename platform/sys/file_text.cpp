/*
 * Reads a file in binary mode, so its bytes arrive unchanged, and reports failures as exceptions
 * naming the path.
 */
#include "platform/sys/file_text.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kavrelin::sys {

std::string ReadFileText(const std::string& path) {
  // Cleared so that the reason below cannot come from an earlier failure.
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    const int reason = errno;
    throw std::runtime_error("cannot read " + path + ": " +
                             (reason != 0 ? std::strerror(reason) : "it cannot be opened"));
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) throw std::runtime_error("cannot read " + path + ": a read error");
  return content.str();
}

}  // namespace kavrelin::sys
