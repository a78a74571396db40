// The report run end to end under Wine: the real Kavrelin.dll loaded into
// this Win32 program as the host loads it, the server name in the real
// registry, the store reached through Wine's ODBC bridge and the i386 SQLite
// driver, and the real dialogs, message boxes and preview driven from a
// second thread by their control IDs, as a person at the screen would.
// Every window met is saved as a screenshot (PNG) under the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/wide_text_win32.h"
#include "tests/support/host_store.h"
#include "tests/support/local_path.h"
#include "tests/support/report_test_template.h"
#include "tests/support/sqlite_store.h"
#include "tests/wine/control_ids.h"
#include "tests/wine/kavrelin_dll.h"
#include "tests/wine/log_file_setting.h"
#include "tests/wine/window_driver.h"

namespace kavrelin::testing {
namespace {

using namespace ids;

constexpr const char* kRunError = "Raporlama Fonksiyonunda Hata.";
constexpr const char* kNoRows = "Sorgu sonucunda dönen kayıt yok.Rapor yaratılamadı!";

using driver::ClickById;
using sys::Narrow;
using sys::Wide;

std::string WindowText(HWND window) { return Narrow(driver::Text(window)); }

// What the person at the screen does with each dialog.
struct Person {
  bool address_all = false;              // tick chk_all
  std::vector<int> address_items;        // the addresses to select
  std::vector<std::string> field_texts;  // Edit1, Edit2, ...
  std::vector<std::string> save_as;      // files to save from the preview (Unix paths)
};

// Answers each of the library's windows as it appears; records what it
// met, in order.
class ScreenDriver {
 public:
  ScreenDriver(Person person, std::string screenshot_prefix)
      : person_(std::move(person)), prefix_(std::move(screenshot_prefix)) {}

  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  void Record(const std::string& event, HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
    const std::string path = prefix_ + "-" + std::to_string(events_.size()) + ".png";
    driver::SaveScreenshotPng(window, LocalPath(path).wstring());
  }

  // True when the window was one of the library's and has been answered.
  bool Answer(HWND window) {
    // Let the window finish painting before it is photographed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (driver::ClassName(window) == L"#32770") return AnswerMessageBox(window);
    if (HWND list = GetDlgItem(window, kLstAdres)) return AnswerAddresses(window, list);
    if (GetDlgItem(window, kFieldEditBase + 1) && GetDlgItem(window, kFieldsButton1))
      return AnswerFields(window);
    if (HWND page = GetDlgItem(window, kPageView)) {
      Record("preview:" + WindowText(page), window);
      for (const std::string& path : person_.save_as) SaveFromPreview(window, path);
      ClickById(window, kPreviewClose);
      return true;
    }
    return false;
  }

  // The Save button, then the Save As dialog's file name box and OK. Wine's
  // dialog can take seconds to come and to fill its controls on a busy
  // machine: the name is typed only once its box is there, and read back
  // before OK. A dialog that does not come or does not go is an event (the
  // test then fails saying so) and is cancelled, so that the run ends.
  void SaveFromPreview(HWND preview, const std::string& unix_path) {
    constexpr int kPatienceMs = 60000;
    ClickById(preview, kPreviewSave);
    HWND dialog = nullptr;
    driver::WaitUntil(
        [&] {
          for (HWND window : driver::OwnWindows())
            if (driver::ClassName(window) == L"#32770" &&
                GetDlgItem(window, kSaveFileName) != nullptr)
              dialog = window;
          return dialog != nullptr;
        },
        kPatienceMs);
    if (dialog == nullptr) {
      Record("save-as did not open: " + unix_path, preview);
      return;
    }
    const std::wstring name = LocalPath(unix_path).wstring();
    const bool typed = driver::WaitUntil(
        [&] {
          SetDlgItemTextW(dialog, kSaveFileName, name.c_str());
          wchar_t shown[MAX_PATH] = {};
          GetDlgItemTextW(dialog, kSaveFileName, shown, MAX_PATH);
          return name == shown;
        },
        kPatienceMs);
    if (typed) ClickById(dialog, IDOK);
    if (!typed || !driver::WaitUntil([&] { return !IsWindow(dialog); }, kPatienceMs)) {
      Record("save-as stayed open: " + unix_path, dialog);
      ClickById(dialog, IDCANCEL);
      driver::WaitUntil([&] { return !IsWindow(dialog); }, kPatienceMs);
    }
  }

  bool AnswerMessageBox(HWND window) {
    Record("message:" + Narrow(driver::MessageBoxText(window)), window);
    ClickById(window, IDOK);
    return true;
  }

  bool AnswerAddresses(HWND window, HWND list) {
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    Record("adressec:" + std::to_string(count), window);
    if (person_.address_all) {
      SendMessageW(GetDlgItem(window, kChkAll), BM_SETCHECK, BST_CHECKED, 0);
      ClickById(window, kChkAll);
    }
    for (const int item : person_.address_items) SendMessageW(list, LB_SETSEL, TRUE, item);
    ClickById(window, kAddressButton1);
    return true;
  }

  bool AnswerFields(HWND window) {
    Record("form1", window);
    for (size_t index = 0; index < person_.field_texts.size(); ++index) {
      HWND edit = GetDlgItem(window, kFieldEditBase + static_cast<int>(index) + 1);
      SetWindowTextW(edit, Wide(person_.field_texts[index]).c_str());
    }
    ClickById(window, kFieldsButton1);
    return true;
  }

  Person person_;
  std::string prefix_;
  std::mutex mutex_;
  std::vector<std::string> events_;
  driver::WindowAnswerer answerer_{[this](HWND window) { return Answer(window); }, 100};
};

using Raporla = HostExports::Raporla;

class WineReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.SetTemplate(test::kAddressesAndFieldsTemplate);
    store_.Execute("rapor", test::kInsertTwoVariableSql);
  }

  void Definitions(const std::string& debug_mode, const std::string& address_mode) {
    store_.SetDefinition("DEBUG_MODE", debug_mode);
    store_.SetDefinition("ADRES_PARAMETRE", address_mode);
  }

  // Connectrpr, the runs, Kapat through the loaded DLL while the person
  // answers the screen; the events the person met.
  std::vector<std::string> RunAsHost(const Person& person,
                                     const std::vector<std::function<int32_t(Raporla)>>& runs) {
    LoadedKavrelin library;
    const HostExports exports(library);
    const std::string prefix = std::string(KAVRELIN_SCREENSHOTS) + "/" + CurrentTestName();
    ScreenDriver driver(person, prefix);
    EXPECT_EQ(exports.connect(), 1);
    for (const auto& one_run : runs) EXPECT_EQ(one_run(exports.run), 1);
    EXPECT_EQ(exports.close(), 1);
    return driver.Events();
  }

  HostStore store_;
};

TEST_F(WineReportTest, DebugMessagesThenBothDialogsThenThePreviewWithTheChosenData) {
  Definitions("1", "S");
  Person person;
  person.address_items = {0, 2};
  person.field_texts = {"2026/77", "Ankara Valiliği"};
  const auto events = RunAsHost(person, {[](Raporla run) { return run("1003", 1, 2); }});
  ASSERT_EQ(events.size(), 9u) << ::testing::PrintToString(events);
  EXPECT_EQ(events[0], "message:Bağlantı Sağlandı.Db İsmi " + store_.DataSourceName());
  const std::vector<std::string> debug = {
      "message:1003", "message:Kurumno : 1003", "message:sqlid : 1", "message:ItemID : 2",
      "message:Dataset\"e Gelen Rapor Sayısı Func:itemidToraporadi  =1"};
  EXPECT_EQ(std::vector<std::string>(events.begin() + 1, events.begin() + 6), debug);
  EXPECT_EQ(events[6], "adressec:3");
  EXPECT_EQ(events[7], "form1");
  const std::string& preview = events[8];
  EXPECT_EQ(preview.rfind("preview:", 0), 0u) << preview;
  EXPECT_NE(preview.find("Anadolu Makine İmalat A.Ş."), std::string::npos) << preview;
  EXPECT_NE(preview.find("ADRES 70020"), std::string::npos) << preview;
  EXPECT_EQ(preview.find("ADRES 70021"), std::string::npos) << preview;
  EXPECT_NE(preview.find("ADRES 70022"), std::string::npos) << preview;
  EXPECT_NE(preview.find("ALAN1=2026/77 ALAN2=Ankara Valiliği"), std::string::npos) << preview;
}

TEST_F(WineReportTest, NoRowsUnknownQueryAndTwoVariablesAnswerWithTheirMessages) {
  Definitions("0", "Y");
  const auto events =
      RunAsHost(Person{}, {
                              [](Raporla run) { return run("9999", 1, 1); },
                              [](Raporla run) { return run("1001", 4711, 1); },
                              [](Raporla run) { return run("1001", test::kTwoVariableSql, 1); },
                              [](Raporla run) { return run("1001", 1, 12345); },
                          });
  const std::vector<std::string> expected = {std::string("message:") + kNoRows,
                                             std::string("message:") + kRunError,
                                             std::string("message:") + kRunError};
  EXPECT_EQ(events, expected);
}

TEST_F(WineReportTest, CorrespondenceModeTwiceShowsTheSameAddresses) {
  Definitions("0", "Y");
  const auto events = RunAsHost(Person{}, {[](Raporla run) { return run("1001", 1, 1); },
                                           [](Raporla run) { return run("1001", 1, 1); }});
  ASSERT_EQ(events.size(), 2u) << ::testing::PrintToString(events);
  for (const std::string& preview : events) {
    EXPECT_NE(preview.find("ADRES 70001"), std::string::npos) << preview;
    EXPECT_EQ(preview.find("ADRES 70002"), std::string::npos) << preview;
    EXPECT_NE(preview.find("ADRES 70003"), std::string::npos) << preview;
  }
}

// The operator saves the report from the preview as text, PNG and PDF
// through the Save As dialog: the text file holds what the page shows. The
// page text goes beside the PDF, and wine_saved_pdf_check compares the
// PDF's text with it (pdftotext and qpdf are Linux programs).
TEST_F(WineReportTest, ThePreviewSavesTheReportAsTextPngAndPdf) {
  Definitions("0", "Y");
  const std::string folder = std::string(KAVRELIN_SCREENSHOTS) + "/saved";
  std::filesystem::create_directories(LocalPath(folder));
  for (const char* name : {"/rapor.txt", "/rapor.png", "/rapor.pdf", "/rapor-sayfa.txt"})
    std::filesystem::remove(LocalPath(folder + name));
  Person person;
  person.save_as = {folder + "/rapor.txt", folder + "/rapor.png", folder + "/rapor.pdf"};
  const auto events = RunAsHost(person, {[](Raporla run) { return run("1001", 1, 1); }});
  ASSERT_EQ(events.size(), 1u) << ::testing::PrintToString(events);
  const std::string preview = "preview:";
  ASSERT_EQ(events[0].compare(0, preview.size(), preview), 0) << events[0];
  std::ofstream(LocalPath(folder + "/rapor-sayfa.txt"), std::ios::binary)
      << events[0].substr(preview.size());
  std::ifstream pdf_file(LocalPath(folder + "/rapor.pdf"), std::ios::binary);
  std::string pdf_signature(5, '\0');
  pdf_file.read(pdf_signature.data(), 5);
  EXPECT_EQ(pdf_signature, "%PDF-");
  std::ifstream text_file(LocalPath(folder + "/rapor.txt"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(text_file)),
                         std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("ADRES 70001"), std::string::npos) << text;
  EXPECT_EQ(text.find("ADRES 70002"), std::string::npos) << text;
  std::ifstream png_file(LocalPath(folder + "/rapor.png"), std::ios::binary);
  std::string signature(8, '\0');
  png_file.read(signature.data(), 8);
  EXPECT_EQ(signature, std::string("\x89PNG\r\n\x1a\n", 8));
}

// Whether this process can make a window at all; without a display Wine
// makes none.
bool HasDesktop() {
  HWND probe =
      CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe == nullptr) return false;
  DestroyWindow(probe);
  return true;
}

// Run with no display (ctest's wine_no_desktop_test): the address dialog,
// the fields dialog and the preview cannot be made. Each run returns 1 at
// once on the error path, and the log says which window and why.
TEST_F(WineReportTest, NoDesktopEndsEveryRunOnTheErrorPath) {
  if (HasDesktop()) GTEST_SKIP() << "a desktop is here; wine_no_desktop_test runs this without";
  LogFileSetting log(std::string(KAVRELIN_SCREENSHOTS) + "/no-desktop.log",
                     LogFileSetting::After::RemoveTheFile);
  const auto started = std::chrono::steady_clock::now();
  Definitions("1", "S");  // debug messages and the address dialog
  const auto dialog_events = RunAsHost(Person{}, {[](Raporla run) { return run("1003", 1, 2); }});
  Definitions("0", "Y");  // no dialog: only the preview
  const auto preview_events = RunAsHost(Person{}, {[](Raporla run) { return run("1001", 1, 1); }});
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
          .count();
  EXPECT_TRUE(dialog_events.empty()) << ::testing::PrintToString(dialog_events);
  EXPECT_TRUE(preview_events.empty()) << ::testing::PrintToString(preview_events);
  EXPECT_LT(seconds, 60) << "the runs return without waiting for windows";
  const std::string text = log.Text();
  EXPECT_NE(text.find("message box not shown"), std::string::npos) << text;
  EXPECT_NE(text.find("failed at ora_adresler: the window \"Adres Seç\" could not be created"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("the window \"Print Preview\" could not be created"), std::string::npos)
      << text;
  EXPECT_NE(text.find(kRunError), std::string::npos) << "the general message is logged" << text;
}

}  // namespace
}  // namespace kavrelin::testing
