// After a logon, this process's memory holds no copy of the report account's
// password that the library made: the whole readable address space is read
// through /proc/self/mem and searched for the password as UTF-8 and as
// UTF-16. The password is random, goes to the library only through the
// owner-only settings file, and the test itself keeps it masked, so the only
// copies there could be are the library's and the driver's: none with the
// SQLite driver, which ignores the password; with PostgreSQL no more than
// the driver keeps when it is used alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/oracle/odbc_api.h"
#include "platform/oracle/odbc_locale.h"
#include "platform/sys/secret_buffer.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/postgres_server.h"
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
    store_.LoadDemo();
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

  // A file with `before`, the password and `after`, written from a stack
  // buffer that is wiped at once.
  static void WriteWithPassword(const std::string& path, const std::string& before,
                                const MaskedPassword& password, const std::string& after,
                                mode_t mode) {
    char text[256] = {};
    size_t length = 0;
    for (char character : before) text[length++] = character;
    for (uint8_t byte : password.masked) text[length++] = static_cast<char>(byte ^ kMask);
    for (char character : after) text[length++] = character;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, text, length), static_cast<ssize_t>(length));
    fchmod(file, mode);
    close(file);
    explicit_bzero(text, sizeof text);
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

// The driver alone: a connection made with the password in a wiped buffer,
// open while `while_open` runs.
void WithRawConnection(const std::string& dsn, const MaskedPassword& password,
                       const std::function<void()>& while_open) {
  oracle::UnicodeConversionScope conversion;
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC connection = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
  std::basic_string<SQLWCHAR> name(dsn.begin(), dsn.end());
  std::basic_string<SQLWCHAR> user = {'R', 'a', 'p', 'o', 'r'};
  SQLRETURN result = SQL_ERROR;
  {
    sys::SecretBuffer<SQLWCHAR> secret;
    for (uint8_t byte : password.masked) secret.PushBack(static_cast<SQLWCHAR>(byte ^ kMask));
    result =
        SQLConnectW(connection, name.data(), static_cast<SQLSMALLINT>(name.size()), user.data(),
                    static_cast<SQLSMALLINT>(user.size()), const_cast<SQLWCHAR*>(secret.Data()),
                    static_cast<SQLSMALLINT>(secret.Size()));
  }
  EXPECT_TRUE(SQL_SUCCEEDED(result)) << "the raw logon failed";
  while_open();
  SQLDisconnect(connection);
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

// With PostgreSQL the driver keeps the password (psqlODBC and libpq hold it
// while connected, and not every copy is wiped when freed), so the count
// after a logon is not 0. The driver alone is measured first, with a raw
// connection made from a wiped buffer: a logon through the library may add
// no more copies than that. (The sanitizer build, which does not reuse freed
// memory soon, gives the exact counts; natively freed copies are overwritten
// sooner.)
TEST_F(LogonMemory, PostgresLogonAddsNoCopyBeyondTheDriversOwn) {
  testing::PostgresServer* server = nullptr;
  KAVRELIN_USE_POSTGRES(server);
  testing::PostgresStore store(*server);
  registry_.Set("ServerName", testing::RegistryType::String, store.DataSourceName());
  const MaskedPassword password = MaskedPassword::Random();
  // The report account gets the password from a script that psql reads, so
  // that the text never passes through this process's heap.
  const std::string role_script = store_.Folder() + "/role.sql";
  WriteWithPassword(role_script, "ALTER ROLE \"Rapor\" PASSWORD '", password, "';\n", 0644);
  server->Execute(store.Database(), "\\i " + role_script + "\n");
  unlink(role_script.c_str());
  WriteWithPassword(settings_, "ReportPassword=", password, "\n", 0600);

  MemoryScan scan;
  ASSERT_EQ(scan.Count(password.Tail()), 0) << "a copy before any logon";
  int driver_alone = 0;
  WithRawConnection(store.DataSourceName(), password,
                    [&] { driver_alone = scan.Count(password.Tail()); });
  const int left_by_driver = scan.Count(password.Tail());
  int through_library = 0;
  {
    Tdm_DLLRapor data_module;
    ASSERT_EQ(data_module.Connectrpr(), 1);
    through_library = scan.Count(password.Tail()) - left_by_driver;
    EXPECT_EQ(scan.Count(password.WideTail()), 0) << "UTF-16 copies after the logon";
  }
  std::printf("copies of the password: driver alone %d, logon through the library %d\n",
              driver_alone, through_library);
  EXPECT_LE(through_library, driver_alone);
  server->Execute(store.Database(),
                  "ALTER ROLE \"Rapor\" PASSWORD '" + server->ReportPassword() + "';");
}

}  // namespace
}  // namespace kavrelin
