#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/sys/file_text.h"

namespace kavrelin::sys {

// A path that names something other than a file (a folder, a device) is
// refused before it is opened.
std::string ReadFileText(const std::string& path) {
  std::error_code error;
  const auto type = std::filesystem::status(std::filesystem::path(path), error).type();
  if (!error && type != std::filesystem::file_type::regular &&
      type != std::filesystem::file_type::not_found) {
    throw std::runtime_error("cannot read " + path + ": not a regular file");
  }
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
