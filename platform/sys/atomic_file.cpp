#include "platform/sys/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/sys/atomic_file_platform.h"

namespace kavrelin::sys {
namespace {

std::string RandomSuffix() {
  static const char kDigits[] = "0123456789abcdef";
  std::random_device device;
  std::string suffix;
  for (int round = 0; round < 2; ++round) {
    unsigned value = device();
    // Takes the eight low hex digits of each of two random values, sixteen digits in all.
    for (int digit = 0; digit < 8; ++digit, value >>= 4) suffix += kDigits[value & 0xF];
  }
  return suffix;
}

// The writer's text, naming path instead of the temporary, with the
// system's reason (a full disk, no rights) when the writer gave none.
std::string Explained(std::string message, const std::string& temporary, const std::string& path,
                      int system_error) {
  const std::size_t found = message.find(temporary);
  if (found == std::string::npos) return message;
  message.replace(found, temporary.size(), path);
  // The reason is added only when the message ends with the path; text after the path counts as
  // the writer's own explanation.
  if (message.size() == found + path.size() && system_error != 0)
    message += std::string(": ") + std::strerror(system_error);
  return message;
}

// A missing folder is named before any writer runs: some writers (cairo's
// PNG stream) would report only that their stream failed.
void RequireFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return;
  const std::string folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  if (status.type() == std::filesystem::file_type::not_found)
    throw std::runtime_error("Cannot write the file " + path + ": the folder " + folder +
                             " does not exist");
  // A folder that cannot be queried for another reason, such as missing rights, passes here and is
  // left for the writer to report.
  if (!error && status.type() != std::filesystem::file_type::directory)
    throw std::runtime_error("Cannot write the file " + path + ": " + folder + " is not a folder");
}

}  // namespace

std::filesystem::path FileSystemPath(const std::string& path) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

std::string TemporaryPathBeside(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = path.substr(0, name_start);
  const std::string name = path.substr(name_start);
  const std::size_t dot = name.find_last_of('.');
  // A name whose only dot comes first, such as ".profile", has no extension. "out/report.pdf"
  // becomes "out/.report.pdf.part-", sixteen digits and ".pdf".
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  return folder + "." + name + ".part-" + RandomSuffix() + extension;
}

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const std::string& temporary_path)>& write) {
  RequireFolderOf(path);
  // The temporary's name is longer than path's: it may need the long form
  // where path does not.
  const std::string temporary = LongPathForm(TemporaryPathBeside(path));
  std::error_code ignored;
  try {
    errno = 0;
    write(temporary);
  } catch (const std::runtime_error& failure) {
    const int system_error = errno;
    std::filesystem::remove(FileSystemPath(temporary), ignored);
    // The user asked for path; a message naming the temporary would puzzle.
    const std::string message = failure.what();
    if (message.find(temporary) == std::string::npos) throw;
    throw std::runtime_error(Explained(message, temporary, path, system_error));
  } catch (...) {
    std::filesystem::remove(FileSystemPath(temporary), ignored);
    throw;
  }
  const std::string failure = FlushAndRename(temporary, LongPathForm(path));
  if (!failure.empty()) {
    std::filesystem::remove(FileSystemPath(temporary), ignored);
    throw std::runtime_error("Cannot write the file " + path + ": " + failure);
  }
}

void WriteContentAtomically(const std::string& path, std::string_view content, bool owner_only) {
  WriteFileAtomically(path, [&](const std::string& temporary) {
    const std::string failure = WriteNewFile(temporary, content, owner_only);
    if (!failure.empty())
      throw std::runtime_error("Cannot write the file " + temporary + ": " + failure);
  });
}

}  // namespace kavrelin::sys
