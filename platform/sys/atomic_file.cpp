#include "platform/sys/atomic_file.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace kavrelin::sys {
namespace {

std::string RandomSuffix() {
  static const char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::string suffix;
  for (int round = 0; round < 2; ++round) {
    unsigned value = device();
    for (int digit = 0; digit < 8; ++digit, value >>= 4) suffix += kDigits[value & 0xF];
  }
  return suffix;
}

}  // namespace

std::string TemporaryPathBeside(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = path.substr(0, name_start);
  const std::string name = path.substr(name_start);
  const std::size_t dot = name.find_last_of('.');
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  return folder + "." + name + ".part-" + RandomSuffix() + extension;
}

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const std::string& temporary_path)>& write) {
  const std::string temporary = TemporaryPathBeside(path);
  std::error_code ignored;
  try {
    write(temporary);
  } catch (const std::runtime_error& failure) {
    std::filesystem::remove(temporary, ignored);
    // The user asked for path; a message naming the temporary would puzzle.
    std::string message = failure.what();
    const std::size_t found = message.find(temporary);
    if (found == std::string::npos) throw;
    throw std::runtime_error(message.replace(found, temporary.size(), path));
  } catch (...) {
    std::filesystem::remove(temporary, ignored);
    throw;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, ignored);
    throw std::runtime_error("Cannot write the file " + path + ": " + error.message());
  }
}

}  // namespace kavrelin::sys
