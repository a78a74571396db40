// Exports called from a host's timer while the library's windows are open,
// under Wine: the real Kavrelin.dll in this Win32 program, a real SetTimer
// callback that the library's own modal loops dispatch, and the windows
// answered from a second thread as a person would. At each window the timer
// calls Connectrpr, Hazirla, Kapat and raporla in turn; each is refused,
// the outer run ends as it would have, and a later run works.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/report_test_template.h"
#include "tests/support/sqlite_store.h"
#include "tests/wine/kavrelin_dll.h"
#include "tests/wine/window_driver.h"

namespace kavrelin::testing {
namespace {

// Control IDs of the library's windows.
constexpr int kFieldEdit1 = 101;
constexpr int kFieldsButton1 = 301;
constexpr int kLstAdres = 403;
constexpr int kAddressButton1 = 404;
constexpr int kPageView = 501;
constexpr int kPreviewClose = 523;
constexpr UINT kTimerMs = 50;

constexpr const wchar_t* kRunError = L"Raporlama Fonksiyonunda Hata.";
constexpr const wchar_t* kNoRows = L"Sorgu sonucunda dönen kayıt yok.Rapor yaratılamadı!";

enum class Window { AddressDialog, FieldsDialog, Preview, NoRowsMessage };
constexpr const char* kWindowNames[] = {"AddressDialog", "FieldsDialog", "Preview",
                                        "NoRowsMessage"};

using NoArguments = int32_t(__attribute__((stdcall)) *)();
using Raporla = int32_t(__attribute__((stdcall)) *)(const char*, int32_t, int32_t);

struct Exports {
  NoArguments connect = nullptr;
  NoArguments prepare = nullptr;
  NoArguments close = nullptr;
  Raporla run = nullptr;
};

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Which of the library's windows this is, if any.
bool Is(Window kind, HWND window) {
  switch (kind) {
    case Window::AddressDialog:
      return GetDlgItem(window, kLstAdres) != nullptr;
    case Window::FieldsDialog:
      return GetDlgItem(window, kFieldEdit1) != nullptr &&
             GetDlgItem(window, kFieldsButton1) != nullptr;
    case Window::Preview:
      return GetDlgItem(window, kPageView) != nullptr;
    case Window::NoRowsMessage:
      return ClassOf(window) == L"#32770" && driver::MessageBoxText(window) == kNoRows;
  }
  return false;
}

BOOL CALLBACK CollectOwnWindow(HWND window, LPARAM list) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window)) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  }
  return TRUE;
}

std::vector<HWND> OwnWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectOwnWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The host's side: what its timer does, on the thread that called raporla.
struct Host {
  Exports exports;
  Window target = Window::AddressDialog;
  std::atomic<int> calls{0};
  std::array<int32_t, 4> results{-1, -1, -1, -1};
  bool in_timer = false;
};
Host* host = nullptr;

// Calls the next export while the target window is open. The nested
// raporla's message box runs a loop of its own, where this timer fires
// again: it does nothing then.
void CALLBACK HostTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (host == nullptr || host->in_timer || host->calls >= 4) return;
  bool open = false;
  for (HWND window : OwnWindows()) open |= Is(host->target, window);
  if (!open) return;
  host->in_timer = true;
  const int call = host->calls;
  switch (call) {
    case 0:
      host->results[0] = host->exports.connect();
      break;
    case 1:
      host->results[1] = host->exports.prepare();
      break;
    case 2:
      host->results[2] = host->exports.close();
      break;
    default:
      host->results[3] = host->exports.run("1001", 1, 1);
      break;
  }
  host->calls = call + 1;
  host->in_timer = false;
}

// The person at the screen: answers each window, but leaves the target
// window open until the host's timer has made all four calls in it.
class Person {
 public:
  explicit Person(const Host& watched) : host_(watched), thread_([this] { Run(); }) {}
  ~Person() {
    stop_ = true;
    thread_.join();
  }
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;

  std::vector<std::wstring> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  void Run() {
    while (!stop_) {
      const std::vector<HWND> windows = OwnWindows();
      const std::set<HWND> visible(windows.begin(), windows.end());
      for (auto seen = handled_.begin(); seen != handled_.end();)
        seen = visible.count(*seen) ? std::next(seen) : handled_.erase(seen);
      for (HWND window : windows) {
        if (handled_.count(window) == 0 && Answer(window)) handled_.insert(window);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  bool Answer(HWND window) {
    if (Is(host_.target, window) && host_.calls < 4) return false;
    if (ClassOf(window) == L"#32770") {
      Record(L"message:" + driver::MessageBoxText(window));
      driver::PressOk(window);
    } else if (HWND list = GetDlgItem(window, kLstAdres)) {
      Record(L"adressec");
      SendMessageW(list, LB_SETSEL, TRUE, 0);
      driver::ClickById(window, kAddressButton1);
    } else if (Is(Window::FieldsDialog, window)) {
      Record(L"form1");
      SetWindowTextW(GetDlgItem(window, kFieldEdit1), L"2026/77");
      driver::ClickById(window, kFieldsButton1);
    } else if (HWND page = GetDlgItem(window, kPageView)) {
      Record(L"preview:" + driver::Text(page));
      driver::ClickById(window, kPreviewClose);
    } else {
      return false;
    }
    return true;
  }

  void Record(const std::wstring& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }

  const Host& host_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::wstring> events_;
  std::set<HWND> handled_;
  std::thread thread_;
};

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

void SetServerName(const std::string& dsn) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VELMORA\\APP", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring value = Wide(dsn);
  RegSetValueExW(key, L"ServerName", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

size_t CountOf(const std::vector<std::wstring>& events, const std::wstring& event) {
  size_t count = 0;
  for (const auto& one : events) count += one == event ? 1u : 0u;
  return count;
}

bool AnyStartsWith(const std::vector<std::wstring>& events, const std::wstring& prefix,
                   const std::wstring& containing) {
  for (const auto& one : events) {
    if (one.rfind(prefix, 0) == 0 && one.find(containing) != std::wstring::npos) return true;
  }
  return false;
}

class WineReentry : public ::testing::TestWithParam<Window> {
 protected:
  void SetUp() override {
    for (const char* schema : {"adr", "uye", "rapor"}) {
      store_.ExecuteFile(schema,
                         std::string(KAVRELIN_SOURCE_DIR) + "/store/schema/" + schema + ".sql");
      store_.ExecuteFile(schema,
                         std::string(KAVRELIN_SOURCE_DIR) + "/store/seed/" + schema + ".sql");
    }
    std::string quoted;
    for (const char character : std::string(test::kAddressesAndFieldsTemplate))
      quoted += character == '\'' ? "''" : std::string(1, character);
    store_.Execute("rapor", "UPDATE rb_item SET TEMPLATE = '" + quoted + "'");
    store_.Execute("rapor", "UPDATE tanim SET TANIMDEGERI = 'S' WHERE TANIMID = 'ADRES_PARAMETRE'");
    SetServerName(store_.DataSourceName());
  }

  SqliteStore store_{"wr" + std::to_string(static_cast<int>(GetParam()))};
};

TEST_P(WineReentry, TimerCallsAreRefusedAndTheRunEndsAsItWould) {
  LoadedKavrelin library;
  Host state;
  state.target = GetParam();
  state.exports.connect =
      reinterpret_cast<NoArguments>(const_cast<void*>(library.Require("Connectrpr")));
  state.exports.prepare =
      reinterpret_cast<NoArguments>(const_cast<void*>(library.Require("Hazirla")));
  state.exports.close = reinterpret_cast<NoArguments>(const_cast<void*>(library.Require("Kapat")));
  state.exports.run = reinterpret_cast<Raporla>(const_cast<void*>(library.Require("raporla")));
  host = &state;
  const bool no_rows = state.target == Window::NoRowsMessage;
  {
    Person person(state);
    ASSERT_EQ(state.exports.connect(), 1);
    const UINT_PTR timer = SetTimer(nullptr, 0, kTimerMs, HostTimer);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(state.exports.run(no_rows ? "9999" : "1003", 1, 2), 1);
    KillTimer(nullptr, timer);
    EXPECT_EQ(state.calls, 4) << "the timer never ran inside the window";
    EXPECT_EQ(state.results, (std::array<int32_t, 4>{0, 0, 0, 1}));

    // A later run on the same session, then the end of the day.
    EXPECT_EQ(state.exports.run("1001", 1, 1), 1);
    EXPECT_EQ(state.exports.close(), 1);
    host = nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<std::wstring> events = person.Events();
    EXPECT_EQ(CountOf(events, std::wstring(L"message:") + kRunError), 1u)
        << "only the nested raporla shows the general error";
    if (no_rows) {
      EXPECT_EQ(CountOf(events, std::wstring(L"message:") + kNoRows), 1u);
    } else {
      EXPECT_TRUE(AnyStartsWith(events, L"preview:", L"ADRES 70020"))
          << "the outer run did not reach its preview";
      EXPECT_TRUE(AnyStartsWith(events, L"preview:", L"ALAN1=2026/77"));
    }
    EXPECT_TRUE(AnyStartsWith(events, L"preview:", L"Karadeniz Tekstil")) << "the later run";
  }
}

INSTANTIATE_TEST_SUITE_P(AtEachWindow, WineReentry,
                         ::testing::Values(Window::AddressDialog, Window::FieldsDialog,
                                           Window::Preview, Window::NoRowsMessage),
                         [](const ::testing::TestParamInfo<Window>& param_info) {
                           return std::string(kWindowNames[static_cast<int>(param_info.param)]);
                         });

}  // namespace
}  // namespace kavrelin::testing
