// After a logon, this process's memory holds no copy of the report account's
// password that the library made: the whole readable address space is read
// through /proc/self/mem and searched for the password as UTF-8 and as
// UTF-16. The password is random, goes to the library only through the
// owner-only settings file, and the test itself keeps it masked, so the only
// copies there could be are the library's (and the driver's; the SQLite
// driver ignores the password).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin {
namespace {

constexpr uint8_t kMask = 0xA5;
constexpr size_t kPasswordLength = 48;
// The allocator writes its own links over the first 16 bytes of a freed
// block; the last part of the text is what a freed copy still shows.
constexpr size_t kSearchedTail = 24;
// Larger mappings are address space reserved by the sanitizer runtime
// (shadow memory), not data.
constexpr uint64_t kLargestRegion = uint64_t{16} << 30;
constexpr size_t kChunk = size_t{1} << 20;

// The password, never in the clear in the test's own memory.
struct MaskedPassword {
  std::vector<uint8_t> masked;

  static MaskedPassword Random() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    MaskedPassword password;
    for (size_t index = 0; index < kPasswordLength; ++index) {
      const char character = kAlphabet[device() % (sizeof kAlphabet - 1)];
      password.masked.push_back(static_cast<uint8_t>(character ^ kMask));
    }
    return password;
  }
  // The searched tail as UTF-8 and as UTF-16 little-endian, still masked.
  std::vector<uint8_t> Tail() const {
    return {masked.end() - static_cast<long>(kSearchedTail), masked.end()};
  }
  std::vector<uint8_t> WideTail() const {
    std::vector<uint8_t> wide;
    for (uint8_t byte : Tail()) wide.insert(wide.end(), {byte, kMask});
    return wide;
  }
};

// Reads every readable mapping of this process (except its own buffer) and
// counts where the needle occurs. The needle is given masked: a byte of
// memory matches when it equals the needle's byte unmasked.
class MemoryScan {
 public:
  MemoryScan() {
    buffer_ = static_cast<uint8_t*>(
        mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~MemoryScan() { munmap(buffer_, kChunk); }
  MemoryScan(const MemoryScan&) = delete;
  MemoryScan& operator=(const MemoryScan&) = delete;

  int Count(const std::vector<uint8_t>& needle) {
    int found = 0;
    const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0) {
      ADD_FAILURE() << "cannot open /proc/self/mem";
      return -1;
    }
    for (const auto& [start, end] : ReadableRegions()) {
      for (uint64_t at = start; at < end;) {
        const uint64_t length = std::min<uint64_t>(kChunk, end - at);
        const ssize_t got = pread(memory, buffer_, length, static_cast<off_t>(at));
        if (got <= 0) break;  // a guard page or a mapping that went away
        found += Occurrences(static_cast<size_t>(got), needle);
        // Overlap the chunks so that a copy across their border is seen.
        at += static_cast<uint64_t>(got) < needle.size()
                  ? static_cast<uint64_t>(got)
                  : static_cast<uint64_t>(got) - needle.size() + 1;
        if (static_cast<uint64_t>(got) < length) break;
      }
    }
    std::memset(buffer_, 0, kChunk);
    close(memory);
    return found;
  }

 private:
  std::vector<std::pair<uint64_t, uint64_t>> ReadableRegions() const {
    std::vector<std::pair<uint64_t, uint64_t>> regions;
    std::ifstream maps("/proc/self/maps");
    const auto own = reinterpret_cast<uint64_t>(buffer_);
    for (std::string line; std::getline(maps, line);) {
      std::istringstream fields(line);
      std::string range, permissions;
      fields >> range >> permissions;
      const uint64_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
      const uint64_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
      if (permissions[0] != 'r' || start == own || end - start > kLargestRegion) continue;
      if (line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos)
        continue;
      regions.emplace_back(start, end);
    }
    return regions;
  }

  int Occurrences(size_t length, const std::vector<uint8_t>& needle) const {
    int found = 0;
    for (size_t at = 0; at + needle.size() <= length; ++at) {
      if ((buffer_[at] ^ kMask) != needle[0]) continue;
      size_t matched = 1;
      while (matched < needle.size() && (buffer_[at + matched] ^ kMask) == needle[matched])
        ++matched;
      if (matched == needle.size()) ++found;
    }
    return found;
  }

  uint8_t* buffer_ = nullptr;
};

class LogonMemory : public ::testing::Test {
 protected:
  LogonMemory() : store_("logon-memory"), registry_("SOFTWARE\\VELMORA\\APP") {}

  void SetUp() override {
    ui::InstallToolkit(std::make_unique<ui::ScriptedToolkit>());
    for (const char* schema : {"rapor", "adr", "uye"}) {
      store_.ExecuteFile(schema, std::string(KAVRELIN_STORE_DIR "/schema/") + schema + ".sql");
      store_.ExecuteFile(schema, std::string(KAVRELIN_STORE_DIR "/seed/") + schema + ".sql");
    }
    registry_.Set("ServerName", testing::RegistryType::String, store_.DataSourceName());
    unsetenv("KAVRELIN_REPORT_PASSWORD");
    unsetenv("KAVRELIN_REPORT_USER");
    settings_ = store_.Folder() + "/settings";
    setenv("KAVRELIN_SETTINGS", settings_.c_str(), 1);
  }
  void TearDown() override { ui::InstallToolkit(nullptr); }

  // The settings file as `kavrelin config` writes it, from the masked
  // password; the clear bytes exist only in a buffer wiped at once.
  void WriteSettings(const MaskedPassword& password) {
    char line[128] = "ReportPassword=";
    size_t length = std::strlen(line);
    for (uint8_t byte : password.masked) line[length++] = static_cast<char>(byte ^ kMask);
    line[length++] = '\n';
    const int file = open(settings_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, line, length), static_cast<ssize_t>(length));
    close(file);
    explicit_bzero(line, sizeof line);
  }

  testing::SqliteStore store_;
  testing::RegistryWriter registry_;
  std::string settings_;
};

TEST_F(LogonMemory, NoCopyOfThePasswordIsLeftOnceTheLogonReturns) {
  const MaskedPassword password = MaskedPassword::Random();
  MemoryScan scan;
  {
    // The scan finds a copy where there is one (and it is wiped again).
    std::string planted;
    planted.reserve(kPasswordLength);
    for (uint8_t byte : password.masked) planted += static_cast<char>(byte ^ kMask);
    EXPECT_GE(scan.Count(password.Tail()), 1) << "the scan does not see the heap";
    explicit_bzero(planted.data(), planted.size());
  }
  ASSERT_EQ(scan.Count(password.Tail()), 0) << "a copy before the logon";
  WriteSettings(password);

  Tdm_DLLRapor data_module;
  ASSERT_EQ(data_module.Connectrpr(), 1);
  ASSERT_TRUE(data_module.euOracleSession.Connected());
  EXPECT_EQ(scan.Count(password.Tail()), 0) << "UTF-8 copies after the logon";
  EXPECT_EQ(scan.Count(password.WideTail()), 0) << "UTF-16 copies after the logon";
}

}  // namespace
}  // namespace kavrelin
