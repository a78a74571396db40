/*
 * Exercises atomic file writing: the content goes to a temporary file in the target's folder,
 * which then takes the target's place. WriteFileAtomically lets a callback fill the temporary,
 * while WriteContentAtomically takes the bytes themselves. Each test starts with a target holding
 * "old" in a folder of its own, and afterwards checks both the content and the number of files, so
 * a leftover temporary shows up.
 */
#include "platform/sys/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/test_files.h"

namespace kavrelin::sys {
namespace {

using testing::ReadFileOrEmpty;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = (folder_ / "sheet.pdf").string();
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // test goes on.
    std::ofstream(target_) << "old";
  }

  // The target counts too, so a result of 1 means that no temporary is left.
  std::size_t FilesInFolder() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
      ++count;
    return count;
  }

  // The test's name is part of the folder's name, which keeps the file counts of different tests
  // apart.
  testing::TestFolder folder_{std::filesystem::temp_directory_path(),
                              "kv-atomic-" + testing::CurrentTestName()};
  std::string target_;
};

TEST_F(AtomicFileTest, ACompleteWriteReplacesTheFileThroughATemporaryBesideIt) {
  std::string used;
  WriteFileAtomically(target_, [&](const std::string& temporary) {
    used = temporary;
    EXPECT_EQ(ReadFileOrEmpty(target_), "old");  // untouched until the write is complete
    std::ofstream(temporary) << "new";
  });
  EXPECT_EQ(ReadFileOrEmpty(target_), "new");
  EXPECT_EQ(std::filesystem::path(used).parent_path(), folder_.Path());
  EXPECT_EQ(std::filesystem::path(used).extension(), ".pdf");  // writers pick formats by it
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  EXPECT_THROW(WriteFileAtomically(target_,
                                   [](const std::string& temporary) {
                                     std::ofstream(temporary) << "half";
                                     // Thrown when the temporary already exists with half the
                                     // content, so the cleanup has a real file to remove.
                                     throw std::runtime_error("Cannot write the file " + temporary);
                                   }),
               std::runtime_error);
  EXPECT_EQ(ReadFileOrEmpty(target_), "old");
  EXPECT_EQ(FilesInFolder(), 1u);
  try {
    WriteFileAtomically(target_, [](const std::string& temporary) {
      // The callback knows only the temporary's name, but the caller must read the name of the
      // file it asked for: the path inside the message is exchanged for the target's.
      throw std::runtime_error("Cannot write the file " + temporary + ": disk full");
    });
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot write the file " + target_ + ": disk full");
  }
  // A writer that made nothing: the rename fails, and says so.
  EXPECT_THROW(WriteFileAtomically(target_, [](const std::string&) {}), std::runtime_error);
  EXPECT_EQ(ReadFileOrEmpty(target_), "old");
}

TEST_F(AtomicFileTest, ContentOfAnOwnerOnlyFileIsMode600FromTheStart) {
  WriteContentAtomically(target_, "secret", true);
  EXPECT_EQ(ReadFileOrEmpty(target_), "secret");
#ifndef _WIN32
  // The old file was created with the default mode, so the replacement must not take that over.
  // The mask keeps only the permission bits for the comparison.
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
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // system's reason after the colon is left open.
    EXPECT_EQ(std::string(error.what()).rfind("Cannot write the file " + target + ": ", 0), 0u)
        << error.what();
  }
}

}  // namespace
}  // namespace kavrelin::sys
