// The document writers on a full disk: an error that says so, and no file,
// nor part of one, left behind. The full disk is a real one: a tiny tmpfs
// mounted for the test (skipped, with the reason, where mounting is not
// allowed).

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/document_writer.h"
#include "tests/support/test_files.h"

namespace kavrelin {
namespace {

namespace fs = std::filesystem;

using kavrelin::testing::ReadFileOrEmpty;

// Files in folder, temporary ones included.
size_t FileCount(const fs::path& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("kavrelin-full-disk-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (mounted_) umount(folder_.c_str());
    fs::remove_all(folder_);
  }
  // A 64 KiB file system at folder_; false (and the reason) when not allowed.
  bool MountSmallDisk(std::string& reason) {
    if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      reason = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
      return false;
    }
    mounted_ = true;
    return true;
  }

  fs::path folder_;
  bool mounted_ = false;
};

// Every writer on a full disk: an error that says so, no file at the
// target, an older file there kept, and nothing else left behind.
TEST_F(FullDiskTest, AFullDiskLeavesNoPartialFile) {
  std::string reason;
  if (!MountSmallDisk(reason)) GTEST_SKIP() << reason;
  render::Document document;
  for (int index = 0; index < 400; ++index) {
    render::Page page;
    for (int line = 0; line < 40; ++line) {
      render::TextRun text;
      text.text = "Satır " + std::to_string(index) + "/" + std::to_string(line) +
                  " Anadolu Makine İmalat A.Ş. 0123456789 abcdefghijklmnopqrstuvwxyz";
      text.left_um = 10000;
      text.top_um = 10000 + line * 6000;
      text.width_um = 190000;
      text.height_um = 6000;
      page.texts.push_back(text);
    }
    document.pages.push_back(page);
  }
  std::ofstream(folder_ / "old.txt") << "old report";
  for (const char* name : {"report.txt", "report.pdf", "old.txt"}) {
    const fs::path target = folder_ / name;
    try {
      render::WriteDocument(document, target.string());
      ADD_FAILURE() << name << " was written on a full disk";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(FileCount(folder_), 1u) << name;
  }
  EXPECT_EQ(ReadFileOrEmpty(folder_ / "old.txt"), "old report");
}

}  // namespace
}  // namespace kavrelin
