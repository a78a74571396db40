// Printing from the real preview of the real Kavrelin.dll under Wine, to the
// queues of a private CUPS server that print_wine_test.sh starts (Wine's
// printing reaches it through CUPS_SERVER). The person at the screen opens
// the system's print dialog from the preview and answers it: a printer
// chosen, a page range, copies, or Cancel. Each case is run on its own by
// the script, which reads what the queues made; here the messages, the log
// and the preview after printing are checked, and the page text on display
// is written beside the results for the script to compare.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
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
#include "tests/wine/control_ids.h"
#include "tests/wine/kavrelin_dll.h"
#include "tests/wine/log_file_setting.h"
#include "tests/wine/window_driver.h"

namespace kavrelin::testing {
namespace {

using driver::ClickById;
using sys::Narrow;
using sys::Wide;

// The Windows print dialog's controls, as its template numbers them.
constexpr int kPrinterBox = 1139;
constexpr int kPagesRadio = 1058;
constexpr int kFromPage = 1152;
constexpr int kToPage = 1153;
constexpr int kCopies = 1154;

// Labels at every size the templates use and at 5 pt, on a landscape page.
constexpr const char* kSmallTextLandscapeTemplate =
    R"({"kavrelin_template": 1, "name": "Küçük Yazı",
 "page": {"orientation": "landscape"},
 "title": {"height_um": 40000, "components": [
   {"kind": "label", "text": "Beşpunto yazı İĞ", "font": {"size_pt": 5},
    "left_um": 0, "top_um": 0, "width_um": 120000, "height_um": 3000},
   {"kind": "label", "text": "Sekizpunto", "font": {"size_pt": 8},
    "left_um": 0, "top_um": 4000, "width_um": 120000, "height_um": 4000},
   {"kind": "label", "text": "Dokuzpunto", "font": {"size_pt": 9},
    "left_um": 0, "top_um": 9000, "width_um": 120000, "height_um": 5000},
   {"kind": "label", "text": "Ondörtpunto", "font": {"size_pt": 14},
    "left_um": 0, "top_um": 15000, "width_um": 120000, "height_um": 7000},
   {"kind": "label", "text": "Geniş sayfanın sağ ucu", "font": {"size_pt": 10},
    "left_um": 200000, "top_um": 30000, "width_um": 80000, "height_um": 5000}]}})";

// How the person answers the print dialog.
struct PrintAnswer {
  bool cancel = false;
  std::wstring printer;  // empty: the one proposed
  int from_page = 0;     // 0: all pages
  int to_page = 0;
  int copies = 1;
};

std::string ResultsFolder() { return UnixEnvironment("KAVRELIN_PRINT_RESULTS"); }

// Opens the print dialog from the preview (with Ctrl+P when asked, else the
// Print button), answers it, then answers each message box that follows;
// records the page text and the messages.
class PrintingPerson {
 public:
  PrintingPerson(PrintAnswer answer, bool use_keyboard)
      : answer_(std::move(answer)), use_keyboard_(use_keyboard) {}

  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  std::string PageText() {
    std::lock_guard<std::mutex> lock(mutex_);
    return page_text_;
  }
  bool PreviewUsableAfterPrinting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return usable_after_;
  }

 private:
  bool Answer(HWND window) {
    // Let the window finish showing: a click posted before its modal loop
    // runs can be lost.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (driver::ClassName(window) == L"#32770") {  // a message of the run itself
      Note("run message:" + Narrow(driver::MessageBoxText(window)));
      driver::PressOk(window);
      return true;
    }
    if (GetDlgItem(window, ids::kFieldsButton1) != nullptr) {  // the fields, left empty
      for (int attempt = 0; attempt < 10 && IsWindowVisible(window); ++attempt) {
        ClickById(window, ids::kFieldsButton1);
        driver::WaitUntil([&] { return !IsWindowVisible(window); }, 1000);
      }
      return true;
    }
    if (HWND page = GetDlgItem(window, ids::kPageView)) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        page_text_ = Narrow(driver::Text(page));
      }
      PrintFrom(window);
      ClickById(window, ids::kPreviewClose);
      return true;
    }
    return false;
  }

  void PrintFrom(HWND preview) {
    if (use_keyboard_) {
      SetForegroundWindow(preview);
      SendKeys({VK_CONTROL, 'P'});
    } else {
      ClickById(preview, ui::kPreviewPrint);
    }
    HWND dialog = driver::WaitForWindow(L"#32770", L"Print", 10000);
    if (dialog == nullptr) {
      for (HWND window : driver::OwnWindows())
        Note("no print dialog; open: " + Narrow(driver::ClassName(window)) + " \"" +
             Narrow(driver::Text(window)) + "\"");
      return;
    }
    AnswerDialog(dialog);
    driver::WaitUntil([&] { return !IsWindow(dialog); }, 10000);
    // A message box may follow; the preview answers a zoom again when none
    // (or no more) is open.
    for (HWND box; (box = driver::WaitForWindow(L"#32770", nullptr, 1500)) != nullptr;) {
      Note("message:" + Narrow(driver::MessageBoxText(box)));
      driver::PressOk(box);
      driver::WaitUntil([&] { return !IsWindow(box); }, 5000);
    }
    HWND zoom = GetDlgItem(preview, ui::kPreviewZoomLabel);
    const std::wstring before = driver::Text(zoom);
    ClickById(preview, ui::kPreviewZoomIn);
    const bool usable = driver::WaitUntil([&] { return driver::Text(zoom) != before; }, 5000);
    std::lock_guard<std::mutex> lock(mutex_);
    usable_after_ = usable;
  }

  void AnswerDialog(HWND dialog) {
    if (answer_.cancel) return ClickById(dialog, IDCANCEL);
    if (!answer_.printer.empty()) {
      HWND box = GetDlgItem(dialog, kPrinterBox);
      SendMessageW(box, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(answer_.printer.c_str()));
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kPrinterBox, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(box));
    }
    if (answer_.from_page > 0) {
      CheckRadioButton(dialog, kPagesRadio - 2, kPagesRadio, kPagesRadio);
      SetDlgItemInt(dialog, kFromPage, static_cast<UINT>(answer_.from_page), FALSE);
      SetDlgItemInt(dialog, kToPage, static_cast<UINT>(answer_.to_page), FALSE);
    }
    SetDlgItemInt(dialog, kCopies, static_cast<UINT>(answer_.copies), FALSE);
    ClickById(dialog, IDOK);
  }

  static void SendKeys(const std::vector<WORD>& held) {
    std::vector<INPUT> inputs;
    for (WORD key : held) inputs.push_back(KeyInput(key, 0));
    for (auto key = held.rbegin(); key != held.rend(); ++key)
      inputs.push_back(KeyInput(*key, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  }

  static INPUT KeyInput(WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = flags;
    return input;
  }

  void Note(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(event);
  }

  PrintAnswer answer_;
  bool use_keyboard_;
  std::mutex mutex_;
  std::vector<std::string> messages_;
  std::string page_text_;
  bool usable_after_ = false;
  driver::WindowAnswerer answerer_{[this](HWND window) { return Answer(window); }, 100};
};

class WinePrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ResultsFolder().empty())
      GTEST_SKIP() << "print_wine_test.sh runs this with a private CUPS server";
    store_.SetDefinition("DEBUG_MODE", "0");
    store_.SetDefinition("ADRES_PARAMETRE", "Y");  // no dialog: the preview at once
    // The demo's member sheet, as kavrelin store init stores it.
    std::ifstream sheet(
        LocalPath(std::string(KAVRELIN_STORE_DIR) + "/templates/1-uye-bilgi-formu.json"),
        std::ios::binary);
    store_.SetTemplate(
        std::string(std::istreambuf_iterator<char>(sheet), std::istreambuf_iterator<char>()));
  }

  // One report through the loaded DLL while the person prints from its
  // preview; the page text goes to <results>/<name>.txt.
  void PrintReport(PrintingPerson& person, int32_t item, const std::string& name) {
    LoadedKavrelin library;
    const HostExports exports(library);
    ASSERT_EQ(exports.connect(), 1);
    EXPECT_EQ(exports.run("1001", 1, item), 1);
    EXPECT_EQ(exports.close(), 1);
    std::ofstream(LocalPath(ResultsFolder() + "/" + name + ".txt"), std::ios::binary)
        << person.PageText();
  }

  std::string LogPath() const { return ResultsFolder() + "/" + CurrentTestName() + ".log"; }

  HostStore store_;
};

TEST_F(WinePrintTest, TheMemberSheetPrintsPageOneInTwoCopiesOnTheChosenPrinter) {
  LogFileSetting log(LogPath(), LogFileSetting::After::KeepTheFile);
  PrintAnswer answer;
  answer.printer = L"KavrelinPDF";
  answer.from_page = answer.to_page = 1;
  answer.copies = 2;
  PrintingPerson person(answer, false);
  PrintReport(person, 1, "sheet");
  EXPECT_EQ(person.Messages(), std::vector<std::string>{});
  EXPECT_NE(person.PageText().find("Karadeniz Tekstil"), std::string::npos) << person.PageText();
  EXPECT_TRUE(person.PreviewUsableAfterPrinting());
  EXPECT_NE(log.Text().find("print of \"Üye Bilgi Formu - 1001\" on KavrelinPDF: sent, pages 1-1, "
                            "2 copies"),
            std::string::npos)
      << log.Text();
}

TEST_F(WinePrintTest, ACancelledDialogPrintsNothing) {
  LogFileSetting log(LogPath(), LogFileSetting::After::KeepTheFile);
  PrintAnswer answer;
  answer.cancel = true;
  PrintingPerson person(answer, false);
  PrintReport(person, 1, "cancelled");
  EXPECT_EQ(person.Messages(), std::vector<std::string>{});
  EXPECT_TRUE(person.PreviewUsableAfterPrinting());
  EXPECT_EQ(log.Text().find("print of"), std::string::npos) << log.Text();
}

TEST_F(WinePrintTest, SmallTextOnALandscapePagePrintsWithCtrlP) {
  store_.Execute("rapor", "UPDATE rb_item SET TEMPLATE = '" +
                              std::string(kSmallTextLandscapeTemplate) + "' WHERE ITEM_ID = 2");
  LogFileSetting log(LogPath(), LogFileSetting::After::KeepTheFile);
  PrintingPerson person(PrintAnswer{}, true);
  PrintReport(person, 2, "small-landscape");
  EXPECT_EQ(person.Messages(), std::vector<std::string>{});
  EXPECT_NE(person.PageText().find("Beşpunto"), std::string::npos) << person.PageText();
  EXPECT_NE(log.Text().find("print of \"Faaliyet Belgesi - 1001\" on KavrelinDefault: sent"),
            std::string::npos)
      << log.Text();
}

TEST_F(WinePrintTest, AQueueThatRefusesTheJobIsShownAndLoggedAndThePreviewStays) {
  LogFileSetting log(LogPath(), LogFileSetting::After::KeepTheFile);
  PrintAnswer answer;
  answer.printer = L"KavrelinRefusing";
  PrintingPerson person(answer, false);
  PrintReport(person, 1, "refused");
  const std::vector<std::string> messages = person.Messages();
  ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0].rfind("message:Printing failed: the printer did not take the job (Win32 "
                              "error ",
                              0),
            0u)
      << messages[0];
  EXPECT_TRUE(person.PreviewUsableAfterPrinting());
  EXPECT_NE(log.Text().find("print of \"Üye Bilgi Formu - 1001\" on KavrelinRefusing failed: the "
                            "printer did not take the job"),
            std::string::npos)
      << log.Text();
}

}  // namespace
}  // namespace kavrelin::testing
