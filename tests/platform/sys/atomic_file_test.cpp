#include "platform/sys/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kavrelin::sys {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kv-atomic-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    target_ = (folder_ / "sheet.pdf").string();
    std::ofstream(target_) << "old";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::size_t FilesInFolder() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++count;
    return count;
  }

  std::filesystem::path folder_;
  std::string target_;
};

TEST_F(AtomicFileTest, ACompleteWriteReplacesTheFileThroughATemporaryBesideIt) {
  std::string used;
  WriteFileAtomically(target_, [&](const std::string& temporary) {
    used = temporary;
    EXPECT_EQ(ReadFile(target_), "old");  // untouched until the write is complete
    std::ofstream(temporary) << "new";
  });
  EXPECT_EQ(ReadFile(target_), "new");
  EXPECT_EQ(std::filesystem::path(used).parent_path(), folder_);
  EXPECT_EQ(std::filesystem::path(used).extension(), ".pdf");  // writers pick formats by it
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  EXPECT_THROW(WriteFileAtomically(target_,
                                   [](const std::string& temporary) {
                                     std::ofstream(temporary) << "half";
                                     throw std::runtime_error("Cannot write the file " + temporary);
                                   }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(target_), "old");
  EXPECT_EQ(FilesInFolder(), 1u);
  try {
    WriteFileAtomically(target_, [](const std::string& temporary) {
      throw std::runtime_error("Cannot write the file " + temporary + ": disk full");
    });
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot write the file " + target_ + ": disk full");
  }
  // A writer that made nothing: the rename fails, and says so.
  EXPECT_THROW(WriteFileAtomically(target_, [](const std::string&) {}), std::runtime_error);
  EXPECT_EQ(ReadFile(target_), "old");
}

TEST_F(AtomicFileTest, ContentOfAnOwnerOnlyFileIsMode600FromTheStart) {
  WriteContentAtomically(target_, "secret", true);
  EXPECT_EQ(ReadFile(target_), "secret");
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::status(target_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(AtomicFileTest, AMissingFolderIsAnErrorNamingTheFile) {
  const std::string target = (folder_ / "no-such-folder" / "a.txt").string();
  try {
    WriteContentAtomically(target, "x");
    FAIL() << "written";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Cannot write the file " + target + ": ", 0), 0u)
        << error.what();
  }
}

}  // namespace
}  // namespace kavrelin::sys
