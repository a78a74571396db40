// The Linux build's atomic write reaches the disk in the right order: the
// temporary's content is synced before the rename makes it the file, and
// the folder's entry after it. The calls are seen by wrappers of fsync and
// rename in this program, which record them and call the C library's own;
// nothing is faked.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sys/atomic_file.h"
#include "tests/support/test_files.h"

namespace {

// The calls made while a test listens, as "fsync PATH" and "rename FROM TO".
std::vector<std::string>* listened = nullptr;

std::string PathOf(int fd) {
  std::array<char, 4096> path{};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), path.data(), path.size() - 1);
  return length > 0 ? std::string(path.data(), static_cast<std::size_t>(length)) : "?";
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  if (listened != nullptr) listened->push_back("fsync " + PathOf(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  if (listened != nullptr) listened->push_back(std::string("rename ") + from + " " + to);
  return real(from, to);
}

namespace kavrelin::sys {
namespace {

TEST(AtomicFilePosixTest, TheContentIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
  const testing::TestFolder folder(std::filesystem::temp_directory_path(),
                                   "kv-durable-" + testing::CurrentTestName());
  const std::string target = (folder / "sheet.pdf").string();
  std::string temporary;
  std::vector<std::string> calls;
  listened = &calls;
  WriteFileAtomically(target, [&](const std::string& path) {
    temporary = std::filesystem::canonical(folder.Path()).string() + "/" +
                std::filesystem::path(path).filename().string();
    std::ofstream(path) << "new";
  });
  listened = nullptr;
  const std::string real_folder = std::filesystem::canonical(folder.Path()).string();
  const std::string real_target = real_folder + "/sheet.pdf";
  std::string seen;
  for (const std::string& call : calls) seen += call + "\n";
  // The rename names the paths as given; the fsyncs as the kernel knows them.
  const std::string rename_call =
      "rename " + (folder / std::filesystem::path(temporary).filename()).string() + " " + target;
  const std::vector<std::string> expected = {"fsync " + temporary, rename_call,
                                             "fsync " + real_folder};
  EXPECT_EQ(calls, expected) << seen;
  EXPECT_EQ(testing::ReadFileOrEmpty(real_target), "new");
}

}  // namespace
}  // namespace kavrelin::sys
