// Configuration and logon through the real Kavrelin.dll under Wine: the
// server name written to the real registry with RegSetValueExW, the store
// reached through Wine's ODBC bridge, the message boxes real windows that a
// second thread reads and answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/secret.h"
#include "platform/sys/wide_text_win32.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"
#include "tests/support/test_files.h"
#include "tests/wine/kavrelin_dll.h"
#include "tests/wine/window_driver.h"

namespace kavrelin::testing {
namespace {

// Reads and answers every message box while it lives.
class MessageBoxAnswerer {
 public:
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  bool Answer(HWND window) {
    if (driver::ClassName(window) != L"#32770") return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      texts_.push_back(sys::Narrow(driver::MessageBoxText(window)));
    }
    driver::PressOk(window);
    return true;
  }

  std::mutex mutex_;
  std::vector<std::string> texts_;
  driver::WindowAnswerer answerer_{[this](HWND window) { return Answer(window); }, 20};
};

class WineLogon : public ::testing::Test {
 protected:
  void SetUp() override { store_.LoadDemo(); }

  // Connectrpr then Kapat through the loaded DLL; the texts of the message
  // boxes shown meanwhile.
  std::vector<std::string> ConnectAndClose(int32_t expected) {
    LoadedKavrelin library;
    const HostExports exports(library);
    MessageBoxAnswerer answerer;
    EXPECT_EQ(exports.connect(), expected);
    EXPECT_EQ(exports.close(), 1);
    return answerer.Texts();
  }

  SqliteStore store_;
  RegistryWriter registry_{"SOFTWARE\\VELMORA\\APP"};
};

TEST_F(WineLogon, ServerNameTypesAndTheDebugMessage) {
  registry_.Set("ServerName", RegistryType::String, store_.DataSourceName());
  EXPECT_TRUE(ConnectAndClose(1).empty());

  RegisterSqliteDataSource("42", store_.SchemaFile("rapor"));
  registry_.SetDword("ServerName", 42);
  store_.SetDefinition("DEBUG_MODE", "1");
  EXPECT_EQ(ConnectAndClose(1), std::vector<std::string>{"Bağlantı Sağlandı.Db İsmi 42"});

  store_.SetDefinition("DEBUG_MODE", "01");
  registry_.Set("ServerName", RegistryType::Binary, "42");
  EXPECT_TRUE(ConnectAndClose(1).empty());
}

TEST_F(WineLogon, UnreadableServerNameReturnsZeroWithoutAMessage) {
  registry_.Set("ServerName", RegistryType::MultiString, store_.DataSourceName() + "\nx");
  EXPECT_TRUE(ConnectAndClose(0).empty());
  registry_.DeleteKey();
  EXPECT_TRUE(ConnectAndClose(0).empty());
}

TEST_F(WineLogon, MissingTemplateTableUndoesTheLogon) {
  registry_.Set("ServerName", RegistryType::String, store_.DataSourceName());
  store_.Execute("rapor", "DROP TABLE template");
  EXPECT_EQ(ConnectAndClose(0), std::vector<std::string>{"Bağlantı Hatası"});
}

// A .reg file's hex list ("hex:0a,1b"), as regedit exports a binary value.
std::string HexList(const std::string& bytes) {
  std::string list = "hex:";
  char digits[4];
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    std::snprintf(digits, sizeof digits, index == 0 ? "%02x" : ",%02x",
                  static_cast<unsigned char>(bytes[index]));
    list += digits;
  }
  return list;
}

// A .reg file's text for a string: backslashes and quotes escaped.
std::string RegString(const std::string& text) {
  std::string quoted = "\"";
  for (char character : text) {
    if (character == '\\' || character == '"') quoted += '\\';
    quoted += character;
  }
  return quoted + "\"";
}

// The library's settings as an administrator may leave them: written by
// regedit /s from a .reg file, a log file named beside them.
class WineStoredPassword : public WineLogon {
 protected:
  void Apply(const std::string& password_line) {
    const std::filesystem::path file = folder_ / "settings.reg";
    std::ofstream(file, std::ios::binary) << "Windows Registry Editor Version 5.00\r\n\r\n"
                                          << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\Kavrelin]\r\n"
                                          << "\"LogFile\"=" << RegString(log_.string()) << "\r\n"
                                          << "\"ReportPassword\"=" << password_line << "\r\n";
    ASSERT_EQ(RunShell("regedit /s \"" + file.string() + "\""), 0);
  }
  std::string Log() { return ReadFileOrEmpty(log_); }

  TestFolder folder_{std::filesystem::temp_directory_path()};
  std::filesystem::path log_ = folder_ / "kavrelin.log";
  RegistryWriter settings_{"SOFTWARE\\VELMORA\\Kavrelin"};
};

// Every stored password the library cannot use fails the logon with the
// user's one message, and the log file says why, without the value.
TEST_F(WineStoredPassword, AnUnusablePasswordIsLoggedWithWhy) {
  registry_.Set("ServerName", RegistryType::String, store_.DataSourceName());
  const std::string blob = sys::ProtectSecret("Gizli Parola 1");
  std::string overwritten = blob;
  for (std::size_t index = overwritten.size() - 8; index < overwritten.size(); ++index)
    overwritten[index] = '\x5A';
  const struct {
    const char* label;
    std::string line;
    const char* reason;
  } cases[] = {
      {"cut in half", HexList(blob.substr(0, blob.size() / 2)), "cannot be decrypted"},
      {"overwritten at its end", HexList(overwritten), "cannot be decrypted"},
      {"one byte", HexList(blob.substr(0, 1)), "cannot be decrypted"},
      {"no bytes", "hex:", "is empty"},
      {"a string in the clear", RegString("acik-parola"), "is a string value"},
      {"a number", "dword:0000002a", "is a number (REG_DWORD)"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.label);
    std::filesystem::remove(log_);
    Apply(entry.line);
    EXPECT_EQ(ConnectAndClose(0), std::vector<std::string>{"Bağlantı Hatası"});
    const std::string log = Log();
    EXPECT_NE(log.find("logon to '" + store_.DataSourceName() + "' failed: ReportPassword " +
                       entry.reason),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("set it"), std::string::npos) << log;
    EXPECT_EQ(log.find("acik-parola"), std::string::npos) << log;
  }
  // The whole blob still logs on (SQLite takes any password).
  Apply(HexList(blob));
  EXPECT_TRUE(ConnectAndClose(1).empty());
}

// A server name with letters outside the ANSI code page is the data
// source's name as written: never the look-alike the code page makes of it.
TEST_F(WineStoredPassword, AServerNameOutsideTheCodePageIsUsedAsWritten) {
  RegisterSqliteDataSource("KPROBEIs", store_.SchemaFile("rapor"));
  registry_.Set("ServerName", RegistryType::String, "KPROBEİş");
  settings_.Set("LogFile", RegistryType::String, log_.string());
  EXPECT_EQ(ConnectAndClose(0), std::vector<std::string>{"Bağlantı Hatası"});
  EXPECT_NE(Log().find("logon to 'KPROBEİş' failed"), std::string::npos) << Log();
}

}  // namespace
}  // namespace kavrelin::testing
