// Configuration and logon through the real Kavrelin.dll under Wine: the
// server name written to the real registry with RegSetValueExW, the store
// reached through Wine's ODBC bridge, the message boxes real windows that a
// second thread reads and answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/code_page.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"
#include "tests/wine/kavrelin_dll.h"
#include "tests/wine/window_driver.h"

namespace kavrelin::testing {
namespace {

using NoArguments = int32_t(__stdcall*)();

// Reads and answers every message box while it lives.
class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer() : thread_([this] { Run(); }) {}
  ~MessageBoxAnswerer() {
    stop_ = true;
    thread_.join();
  }
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  void Run() {
    while (!stop_) {
      HWND box = driver::FindOwnWindow(L"#32770", nullptr);
      if (box != nullptr && box != last_) {
        const std::wstring text = driver::MessageBoxText(box);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          texts_.push_back(sys::Utf16ToUtf8(std::u16string(text.begin(), text.end())));
        }
        last_ = box;
        driver::PressOk(box);
      }
      Sleep(20);
    }
  }

  std::atomic<bool> stop_{false};
  HWND last_ = nullptr;
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::thread thread_;
};

std::string ShortName() {
  return "dw" + std::to_string(std::hash<std::string>{}(CurrentTestName()) % 1000000);
}

class WineLogon : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* schema : {"rapor", "adr", "uye"}) {
      store_.ExecuteFile(schema, std::string(KAVRELIN_STORE_DIR "/schema/") + schema + ".sql");
      store_.ExecuteFile(schema, std::string(KAVRELIN_STORE_DIR "/seed/") + schema + ".sql");
    }
  }

  // Connectrpr then Kapat through the loaded DLL; the texts of the message
  // boxes shown meanwhile.
  std::vector<std::string> ConnectAndClose(int32_t expected) {
    LoadedKavrelin library;
    const auto connect =
        reinterpret_cast<NoArguments>(const_cast<void*>(library.Require("Connectrpr")));
    const auto close = reinterpret_cast<NoArguments>(const_cast<void*>(library.Require("Kapat")));
    MessageBoxAnswerer answerer;
    EXPECT_EQ(connect(), expected);
    EXPECT_EQ(close(), 1);
    return answerer.Texts();
  }

  SqliteStore store_{ShortName()};
  RegistryWriter registry_{"SOFTWARE\\VELMORA\\APP"};
};

TEST_F(WineLogon, ServerNameTypesAndTheDebugMessage) {
  registry_.Set("ServerName", RegistryType::String, store_.DataSourceName());
  EXPECT_TRUE(ConnectAndClose(1).empty());

  RegisterSqliteDataSource("42", store_.SchemaFile("rapor"));
  registry_.SetDword("ServerName", 42);
  store_.Execute("rapor", "UPDATE tanim SET TANIMDEGERI = '1' WHERE TANIMID = 'DEBUG_MODE'");
  EXPECT_EQ(ConnectAndClose(1), std::vector<std::string>{"Bağlantı Sağlandı.Db İsmi 42"});

  store_.Execute("rapor", "UPDATE tanim SET TANIMDEGERI = '01' WHERE TANIMID = 'DEBUG_MODE'");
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
