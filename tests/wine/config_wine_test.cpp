// Configuration and logon through the real Kavrelin.dll under Wine: the
// server name written to the real registry with RegSetValueExW, the store
// reached through Wine's ODBC bridge, the message boxes real windows that a
// second thread reads and answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/wide_text_win32.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"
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

}  // namespace
}  // namespace kavrelin::testing
