// TemporaryFolder: a private folder for one operation's scratch files, made
// under the system's temporary folder (TMPDIR on Linux, GetTempPath on
// Windows) and removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace kavrelin::sys {

class TemporaryFolder {
 public:
  // Makes "<temp>/kavrelin-<purpose>-<random>", readable by this user only.
  // Throws std::runtime_error saying where and why when it cannot.
  explicit TemporaryFolder(const std::string& purpose);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kavrelin::sys
