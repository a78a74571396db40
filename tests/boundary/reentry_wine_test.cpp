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
#include <string>
#include <thread>
#include <vector>

#include "tests/support/host_store.h"
#include "tests/support/report_test_template.h"
#include "tests/support/sqlite_store.h"
#include "tests/wine/control_ids.h"
#include "tests/wine/kavrelin_dll.h"
#include "tests/wine/window_driver.h"

namespace kavrelin::testing {
namespace {

using namespace ids;

constexpr UINT kTimerMs = 50;

constexpr const wchar_t* kRunError = L"Raporlama Fonksiyonunda Hata.";
constexpr const wchar_t* kNoRows = L"Sorgu sonucunda dönen kayıt yok.Rapor yaratılamadı!";

enum class Window { AddressDialog, FieldsDialog, Preview, NoRowsMessage };
constexpr const char* kWindowNames[] = {"AddressDialog", "FieldsDialog", "Preview",
                                        "NoRowsMessage"};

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
      return driver::ClassName(window) == L"#32770" && driver::MessageBoxText(window) == kNoRows;
  }
  return false;
}

// The host's side: what its timer does, on the thread that called raporla.
struct Host {
  explicit Host(const LoadedKavrelin& library) : exports(library) {}
  HostExports exports;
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
  for (HWND window : driver::OwnWindows()) open |= Is(host->target, window);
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
  explicit Person(const Host& watched) : host_(watched) {}

  std::vector<std::wstring> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  bool Answer(HWND window) {
    if (Is(host_.target, window) && host_.calls < 4) return false;
    if (driver::ClassName(window) == L"#32770") {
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
  std::mutex mutex_;
  std::vector<std::wstring> events_;
  driver::WindowAnswerer answerer_{[this](HWND window) { return Answer(window); }, 50};
};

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
    store_.SetTemplate(test::kAddressesAndFieldsTemplate);
    store_.SetDefinition("ADRES_PARAMETRE", "S");
  }

  HostStore store_{"wr" + std::to_string(static_cast<int>(GetParam()))};
};

TEST_P(WineReentry, TimerCallsAreRefusedAndTheRunEndsAsItWould) {
  LoadedKavrelin library;
  Host state(library);
  state.target = GetParam();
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
