/*
 * Makes a uniquely named scratch folder in the constructor and deletes it with its contents in the
 * destructor. The constructor draws random names until create_directory succeeds, so path_ is set
 * only for a folder this object made itself.
 */
#include "platform/sys/temporary_folder.h"

#include <random>
#include <stdexcept>
#include <system_error>

namespace kavrelin::sys {
namespace {

namespace fs = std::filesystem;

constexpr int kCreateAttempts = 100;

std::string RandomName() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  // sizeof counts the closing NUL: 36 letters and digits give 37, so the last valid index is 35.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name;
  for (int index = 0; index < 10; ++index) name += kLetters[pick(source)];
  return name;
}

}  // namespace

TemporaryFolder::TemporaryFolder(const std::string& purpose) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) {
    throw std::runtime_error("no temporary folder: " + error.message() + " (check TMPDIR or TEMP)");
  }
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const fs::path candidate = base / ("kavrelin-" + purpose + "-" + RandomName());
    // A folder that already has this name gives false without an error, so the loop draws another
    // name.
    if (fs::create_directory(candidate, error)) {
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
      path_ = candidate;
      return;
    }
    if (error) {
      throw std::runtime_error("cannot make a temporary folder in " + base.string() + ": " +
                               error.message());
    }
  }
  throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  // The error_code overload reports a failed removal in error instead of throwing out of the
  // destructor.
  fs::remove_all(path_, error);
}

}  // namespace kavrelin::sys
