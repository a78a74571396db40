// The Win32 toolkit's real windows under Wine and Xvfb: both dialogs, a
// message box and the print preview, driven by control ID from a second
// thread as automation tools do. Screenshots go to the build folder.
// clang-format off
#include <windows.h>  // first: the other Windows headers need its types
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "adresSecDLL/adres_sec.h"
#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/render/render_gdi.h"
#include "platform/render/render_text.h"
#include "platform/sys/wide_text_win32.h"
#include "platform/ui/preview_win32.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/win32_util.h"
#include "tests/support/test_files.h"
#include "tests/wine/control_ids.h"
#include "tests/wine/window_driver.h"

namespace kavrelin {
namespace {

namespace driver = testing::driver;
namespace ids = testing::ids;
using ui::win32::Narrow;
using ui::win32::Wide;

// Tries to create the folder on each call and ignores the result, so a folder that already exists
// does no harm. CreateDirectoryW makes only the last part of a path; its parent must already be
// there.
std::wstring ScreenshotPath(const char* name) {
  CreateDirectoryW(Wide(KAVRELIN_SCREENSHOT_DIR).c_str(), nullptr);
  return Wide(std::string(KAVRELIN_SCREENSHOT_DIR) + "/" + name + ".png");
}

// Runs the driver on its own thread while the body shows windows modally on
// this one; the driver always ends what it opened, even when a step fails.
template <typename Body>
void WithDriver(const std::function<void()>& drive, Body body) {
  // The thread starts first because body blocks inside a modal loop until the driver closes the
  // window; the driver polls for that window, so it may run ahead of it. The join keeps the
  // captured locals alive while the driver writes them, and lets the test read them afterwards
  // without a lock. The body has to return normally: an exception out of it would destroy a
  // joinable thread, which ends the process.
  std::thread thread(drive);
  body();
  thread.join();
}

TEST(UiWin32Test, Form1LaysOutDrivesByIdAndShowsHandlerErrors) {
  Tdm_DLLRapor dm;  // not logged on: "Tamam" fails to open Ora_Parametreler
  TForm1 form(dm);
  for (int n = 1; n <= TForm1::kFieldCount; ++n) form.Label(n).Caption.clear();
  form.Label(1).Caption = "Unvanı";
  form.Label(3).Caption = "Tarih";
  // Fields 1 and 3 are shown and 2 is left alone, which gives the Tab check below a hidden field
  // between two visible ones.
  form.Edit(1).Visible = true;
  form.Edit(3).Visible = true;
  // Written by the driver thread and read only after WithDriver returns. The defaults all mean
  // "not seen", so a driver that gives up early fails the checks instead of passing them.
  struct Seen {
    bool found = false, edit2_hidden = false, tab_to_edit3 = false, tab_to_tamam = false,
         cleared = false, shot = false;
    std::wstring label1, edit1, tamam, temizle, message;
  } seen;
  WithDriver(
      [&] {
        HWND window = driver::WaitForWindow(L"KavrelinForm", L"Elle Girilen Alanlar");
        if (window == nullptr) return;
        seen.found = true;
        HWND edit1 = GetDlgItem(window, ids::kFieldEdit1);
        seen.label1 = driver::Text(GetDlgItem(window, ids::kFieldLabelBase + 1));
        seen.edit2_hidden = !IsWindowVisible(GetDlgItem(window, ids::kFieldEditBase + 2));
        // Tab moves on from the control that has the focus, so the first one is posted only once
        // Edit1 has had time to get it.
        driver::WaitUntil([&] { return driver::FocusOf(window) == edit1; }, 3000);
        driver::PostKey(edit1, VK_TAB);  // Tab skips the hidden Edit2
        seen.tab_to_edit3 = driver::WaitUntil(
            [&] { return driver::FocusOf(window) == GetDlgItem(window, ids::kFieldEditBase + 3); },
            3000);
        driver::PostKey(GetDlgItem(window, ids::kFieldEditBase + 3), VK_TAB);
        seen.tab_to_tamam = driver::WaitUntil(
            [&] { return driver::FocusOf(window) == GetDlgItem(window, ids::kFieldsButton1); },
            3000);
        seen.tamam = driver::Text(GetDlgItem(window, ids::kFieldsButton1));
        seen.temizle = driver::Text(GetDlgItem(window, ids::kFieldsButton2));
        // TypeText sends its characters, so the edit holds them on return, while the click is only
        // posted; hence the poll for an empty text. Visibility is read after that, when a dialog
        // that the button closed would already be going.
        driver::TypeText(edit1, L"silinecek");
        driver::ClickById(window, ids::kFieldsButton2);  // "Temizle" empties it, the dialog stays
        seen.cleared = driver::WaitUntil([&] { return driver::Text(edit1).empty(); }, 3000) &&
                       IsWindowVisible(window) != FALSE;
        // Typed into the edit that was just emptied, so exactly this text is expected twice: from
        // the control now, and from form.Edit(1) once the dialog has closed.
        driver::TypeText(edit1, L"İzmir Şubesi ğüşçö");
        seen.edit1 = driver::Text(edit1);
        Sleep(300);
        seen.shot = driver::SaveScreenshotPng(window, ScreenshotPath("form1"));
        driver::PostEnter(edit1);  // "Tamam": its error shows in a message box
        // With no box before the timeout, message stays empty and its check fails. The wait at the
        // end of the block lets the box's own modal loop finish before the form beneath it is told
        // to close.
        if (HWND box = driver::WaitForMessageBox()) {
          seen.message = driver::MessageBoxText(box);
          driver::SaveScreenshotPng(box, ScreenshotPath("form1_error"));
          driver::PressOk(box);
          driver::WaitUntil([&] { return !IsWindow(box); });
        }
        // Runs whether or not the box came up, since ShowModal returns only when the form ends;
        // the close box is what makes the result Cancel.
        driver::CloseBox(window);
      },
      [&] { EXPECT_EQ(form.ShowModal(), ui::ModalResult::Cancel); });
  // Stops here when the window never came up, as every other value would only be its default.
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.label1, L"Unvanı");
  EXPECT_TRUE(seen.edit2_hidden);
  EXPECT_TRUE(seen.tab_to_edit3);
  EXPECT_TRUE(seen.tab_to_tamam);
  EXPECT_EQ(seen.tamam, L"Tamam");
  EXPECT_EQ(seen.temizle, L"Temizle");
  EXPECT_TRUE(seen.cleared) << "Temizle empties the edit and keeps the dialog";
  EXPECT_EQ(seen.edit1, L"İzmir Şubesi ğüşçö");
  EXPECT_FALSE(seen.message.empty()) << "the open error is shown";
  EXPECT_TRUE(seen.shot);
  EXPECT_EQ(form.Edit(1).Text, "İzmir Şubesi ğüşçö") << "typed text survives the close box";
  EXPECT_FALSE(dm.Ora_Parametreler.Active());
}

TEST(UiWin32Test, AdresSecSelectsByIdAndNarrowsTheSql) {
  Tdm_DLLRapor dm;
  // The statement before any dialog has touched it. Each part below expects this text, either
  // unchanged or with one clause added at its end.
  std::string fixed = dm.ora_adresler.SQL().Text();
  struct Seen {
    bool found = false, shot = false;
    long count = 0;
    std::wstring check, tamam, kapat;
  } seen;
  // The rows begin with the number that ends up in the SQL and differ in the blanks that follow
  // it, so the number has to be found whatever the spacing.
  Tfrm_adressec dialog(dm);
  for (const char* item : {"7 Moda  Kat 2  İş", "12     Ev", "15 Bahariye    İş"})
    dialog.lst_adres().Add(item);
  WithDriver(
      [&] {
        HWND window = driver::WaitForWindow(L"KavrelinForm", L"Adres Seç");
        if (window == nullptr) return;
        seen.found = true;
        HWND list = GetDlgItem(window, ids::kLstAdres);
        seen.count = static_cast<long>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        seen.check = driver::Text(GetDlgItem(window, ids::kChkAll));
        seen.tamam = driver::Text(GetDlgItem(window, ids::kAddressButton1));
        seen.kapat = driver::Text(GetDlgItem(window, ids::kAddressButton2));
        // Row 2 is selected before row 0 on purpose: the clause lists 7 before 15, so it follows
        // the order of the list and not that of the clicks.
        SendMessageW(list, LB_SETSEL, TRUE, 2);
        SendMessageW(list, LB_SETSEL, TRUE, 0);
        Sleep(300);
        seen.shot = driver::SaveScreenshotPng(window, ScreenshotPath("adres_sec"));
        driver::ClickById(window, ids::kAddressButton1);
        // If the button did not end the dialog, the close box does. ShowModal then returns and the
        // expected Ok fails, instead of the test hanging.
        if (!driver::WaitUntil([&] { return !IsWindow(window); }, 3000)) driver::CloseBox(window);
      },
      [&] { EXPECT_EQ(dialog.ShowModal(), ui::ModalResult::Ok); });
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.count, 3);
  EXPECT_EQ(seen.check, L"Raporda Bütün Adresler Çıksın");
  EXPECT_EQ(seen.tamam, L"Tamam");
  EXPECT_EQ(seen.kapat, L"Kapat");
  EXPECT_TRUE(seen.shot);
  // Rows 0 and 2 give 7 and 15, and row 1 with its 12 is left out. The blank before the bracket
  // and the line end are part of the exact text compared.
  EXPECT_EQ(dm.ora_adresler.SQL().Text(), fixed + " and adres.adresno in (7,15 )\r\n");

  // A new dialog: a double-click takes the selection as it stands.
  dm.ora_adresler.SQL().SetText(fixed);
  Tfrm_adressec again(dm);
  for (const char* item : {"7 a", "12 b"}) again.lst_adres().Add(item);
  WithDriver(
      [&] {
        HWND window = driver::WaitForWindow(L"KavrelinForm", L"Adres Seç");
        if (window == nullptr) return;
        SendMessageW(GetDlgItem(window, ids::kLstAdres), LB_SETSEL, TRUE, 1);
        // Only the list's double-click notification is posted, with no mouse messages, so nothing
        // reselects a row: row 1 stays selected and its 12 is the one number expected.
        driver::DoubleClickList(window, ids::kLstAdres);
        if (!driver::WaitUntil([&] { return !IsWindow(window); }, 3000)) driver::CloseBox(window);
      },
      [&] { EXPECT_EQ(again.ShowModal(), ui::ModalResult::Ok); });
  EXPECT_EQ(dm.ora_adresler.SQL().Text(), fixed + " and adres.adresno in (12 )\r\n");

  // "Kapat" ends the dialog as the close box does: the selection is dropped.
  dm.ora_adresler.SQL().SetText(fixed);
  Tfrm_adressec closed(dm);
  for (const char* item : {"7 a", "12 b"}) closed.lst_adres().Add(item);
  // Kept apart from the modal result because the fallback close also gives Cancel; only this flag
  // shows that the button itself ended the dialog.
  bool kapat_closed = false;
  WithDriver(
      [&] {
        HWND window = driver::WaitForWindow(L"KavrelinForm", L"Adres Seç");
        if (window == nullptr) return;
        SendMessageW(GetDlgItem(window, ids::kLstAdres), LB_SETSEL, TRUE, 0);
        driver::ClickById(window, ids::kAddressButton2);
        kapat_closed = driver::WaitUntil([&] { return !IsWindow(window); }, 3000);
        if (!kapat_closed) driver::CloseBox(window);
      },
      [&] { EXPECT_EQ(closed.ShowModal(), ui::ModalResult::Cancel); });
  EXPECT_TRUE(kapat_closed);
  EXPECT_EQ(dm.ora_adresler.SQL().Text(), fixed);
}

TEST(UiWin32Test, MessageBoxHasTheTextAndOneOkButton) {
  std::wstring text;
  int buttons = 0;
  WithDriver(
      [&] {
        HWND box = driver::WaitForMessageBox();
        if (box == nullptr) return;
        text = driver::MessageBoxText(box);
        // Walks the direct children of the box through their sibling chain. Hidden buttons are not
        // counted, so the number is what a user could see.
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
          wchar_t window_class[64] = {};
          GetClassNameW(child, window_class, 64);
          if (std::wstring(window_class) == L"Button" && IsWindowVisible(child)) ++buttons;
        }
        driver::PressOk(box);
      },
      [] { ui::ShowMessage("Rapor oluşturulamadı: İşlem tamamlanamadı"); });
  EXPECT_EQ(text, L"Rapor oluşturulamadı: İşlem tamamlanamadı");
  EXPECT_EQ(buttons, 1);
}

render::Document TwoPages() {
  // Both pages are alike but for the heading. That makes their plain texts differ, which is how
  // the tests tell which page the preview shows.
  render::Document document;
  document.title = "Üye Bilgi Formu";
  for (const char* heading : {"Birinci sayfa", "İkinci sayfa"}) {
    render::Page page;
    render::TextRun run;
    run.left_um = 20000;
    run.top_um = 20000;
    run.width_um = 100000;
    run.height_um = 6000;
    run.baseline_um = 4500;
    run.font.size_tenths_pt = 140;
    run.font.bold = true;
    run.text = heading;
    page.texts.push_back(run);
    // The same run is used again for the second line: it keeps the left edge, width, baseline and
    // size of the heading, but sits 10000 lower and is not bold.
    run.top_um = 30000;
    run.font.bold = false;
    run.text = "Kurum: Örnek Ticaret A.Ş.";
    page.texts.push_back(run);
    page.lines.push_back({20000, 28000, 190000, 28000, 300, {}});
    page.rects.push_back({15000, 15000, 180000, 30000, 300, {}, false, {}});
    document.pages.push_back(page);
  }
  return document;
}

TEST(UiWin32Test, PreviewPagesSearchesAndShowsItsOutline) {
  render::Document document = TwoPages();
  struct Seen {
    bool found = false, maximized = false, outline_hidden = false, outline_shown = false,
         shot = false;
    std::wstring first, second, after_find, search, zoom_at_open, zoom_in;
    long nodes = 0;
  } seen;
  WithDriver(
      [&] {
        HWND window = driver::WaitForWindow(L"KavrelinPreview", L"Print Preview");
        if (window == nullptr) return;
        seen.found = true;
        HWND view = GetDlgItem(window, ui::kPreviewPageView);
        seen.maximized = IsZoomed(window) != FALSE;
        seen.outline_hidden = !IsWindowVisible(GetDlgItem(window, ui::kPreviewOutline));
        seen.search = driver::Text(GetDlgItem(window, ui::kPreviewSearchText));
        // The page view gives the text of the page on display as its window text, so this string
        // serves below as the mark of page one.
        seen.first = driver::Text(view);
        Sleep(300);
        seen.shot = driver::SaveScreenshotPng(window, ScreenshotPath("preview"));
        driver::ClickById(window, ui::kPreviewNext);
        // Clicks are posted and return before the preview has acted, so each one is followed by a
        // poll for its visible effect. On a timeout the old text is read again and the comparison
        // after the join fails.
        driver::WaitUntil([&] { return driver::Text(view) != seen.first; }, 3000);
        seen.second = driver::Text(view);
        HWND zoom = GetDlgItem(window, ui::kPreviewZoomLabel);
        seen.zoom_at_open = driver::Text(zoom);
        driver::ClickById(window, ui::kPreviewZoomIn);
        driver::WaitUntil([&] { return driver::Text(zoom) != seen.zoom_at_open; }, 3000);
        seen.zoom_in = driver::Text(zoom);
        driver::ClickById(window, ui::kPreviewZoomOut);
        // The preview is on page two here and "Birinci" stands only on page one, so the search has
        // to pass the end of the document to find it.
        SetWindowTextW(GetDlgItem(window, ui::kPreviewSearchText), L"birinci");
        driver::ClickById(window, ui::kPreviewFind);
        driver::WaitUntil([&] { return driver::Text(view) == seen.first; }, 3000);
        seen.after_find = driver::Text(view);
        driver::ClickById(window, ui::kPreviewOutlineToggle);
        driver::WaitUntil(
            [&] { return IsWindowVisible(GetDlgItem(window, ui::kPreviewOutline)) != FALSE; },
            3000);
        seen.outline_shown = IsWindowVisible(GetDlgItem(window, ui::kPreviewOutline)) != FALSE;
        // TVM_GETCOUNT counts the items of the whole tree, those under a collapsed node included,
        // so the outline need not be expanded first.
        seen.nodes = static_cast<long>(
            SendMessageW(GetDlgItem(window, ui::kPreviewOutline), TVM_GETCOUNT, 0, 0));
        Sleep(300);
        driver::SaveScreenshotPng(window, ScreenshotPath("preview_outline"));
        driver::CloseBox(window);
      },
      [&] { ui::CurrentToolkit().ShowPreview(document, ui::PreviewOptions{}); });
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.maximized);
  EXPECT_TRUE(seen.outline_hidden);
  EXPECT_EQ(seen.search, L"<FindText>");
  EXPECT_EQ(Narrow(seen.first), document.pages[0].PlainText());
  EXPECT_EQ(Narrow(seen.second), document.pages[1].PlainText());
  EXPECT_EQ(seen.zoom_at_open, L"100%");
  EXPECT_EQ(seen.zoom_in, L"125%");
  EXPECT_EQ(seen.after_find, seen.first) << "the search is case-blind the Turkish way and wraps";
  EXPECT_TRUE(seen.outline_shown);
  EXPECT_EQ(seen.nodes, 3) << "one node for the report, one per page";
  EXPECT_TRUE(seen.shot);
}

// The preview at 100% zoom: in a screenshot of its page view, the capital
// İ of "İş Adresi" has ink above where the stem of I (drawn beside it on the
// same baseline) begins. Hinting once sank that dot into the stem.
TEST(UiWin32Test, PreviewShowsTheDotOfCapitalIAtOneHundredPercent) {
  constexpr int kPageMarginPx = 16;  // where the preview puts the page's corner
  // Page positions; the baseline is measured from the top of the run. The two runs start 40000
  // apart and are 35000 wide, so neither can put ink into the columns measured for the other.
  constexpr int kTop = 20000, kBaseline = 3500, kPlainLeft = 20000, kDottedLeft = 60000;
  render::Document document;
  render::Page page;
  for (const auto& [left, text] :
       {std::pair{kPlainLeft, "Iş Adresi"}, {kDottedLeft, "İş Adresi"}}) {
    render::TextRun run;
    run.left_um = left;
    run.top_um = kTop;
    run.width_um = 35000;
    run.height_um = 4500;
    run.baseline_um = kBaseline;
    run.font.size_tenths_pt = 90;
    run.text = text;
    page.texts.push_back(run);
  }
  document.pages.push_back(page);
  driver::Screenshot shot;
  bool captured = false;
  WithDriver(
      [&] {
        HWND window = driver::WaitForWindow(L"KavrelinPreview", L"Print Preview");
        if (window == nullptr) return;
        Sleep(300);
        // Captures the page view alone, so that pixel (0, 0) is the view's corner and the page
        // margin can be added to it directly. The PNG saved next shows the whole window.
        captured = driver::CaptureWindow(GetDlgItem(window, ui::kPreviewPageView), shot);
        driver::SaveScreenshotPng(window, ScreenshotPath("preview_dotted_i"));
        driver::CloseBox(window);
      },
      [&] { ui::CurrentToolkit().ShowPreview(document, ui::PreviewOptions{}); });
  ASSERT_TRUE(captured);
  // Uses the screen's resolution, as the preview at 100% does, to turn page positions into pixels
  // of the capture. At 96 dots per inch the em of 3175 is 3175 * 96 / 25400 = 12 pixels, and the
  // baseline at 23500 lies about 89 pixels below the page's top edge.
  render::GdiTarget target;
  target.dpi_x = target.dpi_y = ui::win32::ScreenDpi();
  const int baseline = kPageMarginPx + render::GdiPixelsY(target, kTop + kBaseline);
  const int em = render::GdiPixelsY(target, 3175);  // 9 pt
  // Ink in rows [top, bottom) of the first letter's columns at left_um.
  auto ink = [&](int left_um, int top, int bottom) {
    // Starts one column early to catch a smoothed edge and covers half an em, six columns at an em
    // of 12. Rows or columns outside the capture add nothing, and an empty row range gives 0.
    const int left = kPageMarginPx + render::GdiPixelsX(target, left_um) - 1;
    int sum = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < left + em / 2; ++x) sum += shot.Ink(x, y);
    return sum;
  };
  // Looks for the top of the plain I: from one em above the baseline it goes down row by row until
  // a row holds at least 64 of ink, so faint smoothing does not count as the stem. Reaching the
  // baseline means that no letter was there.
  int stem_top = baseline - em;
  while (stem_top < baseline && ink(kPlainLeft, stem_top, stem_top + 1) < 64) ++stem_top;
  ASSERT_LT(stem_top, baseline) << "no I found at the expected place";
  EXPECT_GT(ink(kDottedLeft, baseline - em - 2, stem_top),
            ink(kPlainLeft, baseline - em - 2, stem_top) + 20)
      << "no dot above the stem of İ";
}

// True for a folder as well as a file, and it says nothing of the content; the tests read the
// files separately.
bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The width and height a PNG's header gives, {0, 0} for no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& bytes) {
  // The width and height end at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type, then
  // two numbers of 4 bytes each. A shorter string is turned away before anything is read at those
  // places.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto big = [&](std::size_t at) {
    unsigned value = 0;
    // The most significant byte comes first, so 00 00 03 1A gives 3 * 256 + 26 = 794. Without the
    // cast to unsigned char, a byte of 0x80 or more could be sign-extended and spoil the bytes
    // above it.
    for (std::size_t index = 0; index < 4; ++index)
      value = value << 8U | static_cast<unsigned char>(bytes[at + index]);
    return value;
  };
  return {big(16), big(20)};
}

// Save from the preview: the Save button (524) and Ctrl+S open the Save As
// dialog, whose file name box (1148) takes the path; the extension or the
// type list picks the format, PDF when neither names one. The text file is
// the text renderer's; a PNG of the page on display or one per page, A4 at
// 96 dots per inch.
TEST(UiWin32Test, PreviewSavesPdfTextAndPngThroughTheSaveAsDialog) {
  render::Document document = TwoPages();
  wchar_t temp[MAX_PATH] = {};
  // The path it gives ends in a backslash, so the folder name is added directly. The process ID
  // keeps test programs that run at the same time out of each other's folders.
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"kavrelin-save-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  struct Seen {
    bool found = false, by_button = false, by_keys = false, per_page = false, pdf = false;
    std::wstring dialog_title;
  } seen;
  // Opens the dialog (button or keys), names the file, picks a type
  // (0: leave the list as it is) and confirms; true once the dialog closed.
  auto save_as = [&](HWND window, const std::wstring& path, bool by_keys, int type) {
    if (by_keys) {
      // keybd_event feeds the system's input queue, not a given window, so the preview must be in
      // the foreground to get the keys. It also sets the state of the Ctrl key, which a posted key
      // message would not. Both keys are released again so that Ctrl does not stay down for later
      // steps.
      SetForegroundWindow(window);
      keybd_event(VK_CONTROL, 0, 0, 0);
      keybd_event('S', 0, 0, 0);
      keybd_event('S', 0, KEYEVENTF_KEYUP, 0);
      keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    } else {
      driver::ClickById(window, ui::kPreviewSave);
    }
    HWND dialog = driver::WaitForWindow(L"#32770", nullptr, 5000);
    if (dialog == nullptr) return false;
    Sleep(300);
    seen.dialog_title = driver::Text(dialog);
    if (type > 0) {
      // type counts from 1 and the combo box from 0, so type 3 selects entry 2. CB_SETCURSEL does
      // not notify the parent, so the notifications that a user's choice would cause are sent by
      // hand; otherwise the dialog would not learn of the new type.
      HWND types = GetDlgItem(dialog, 1136);
      SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(type - 1), 0);
      for (int notification : {CBN_SELCHANGE, CBN_SELENDOK})
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1136, static_cast<WORD>(notification)),
                     reinterpret_cast<LPARAM>(types));
    }
    SetDlgItemTextW(dialog, 1148, path.c_str());
    driver::ClickById(dialog, IDOK);
    // Waits for both, since the dialog may be gone before the file has been written. The path must
    // be the final name of the file: one that gains an extension is never found here.
    return driver::WaitUntil([&] { return !IsWindow(dialog) && FileExists(path); }, 5000);
  };
  WithDriver(
      [&] {
        HWND window = driver::WaitForWindow(L"KavrelinPreview", L"Print Preview");
        if (window == nullptr) return;
        seen.found = true;
        // The second save is tried only when the first one worked. Both leave the type list alone,
        // so it is the extension that picks text and then PNG.
        seen.by_button = save_as(window, folder + L"sayfa.txt", false, 0) &&
                         save_as(window, folder + L"sayfa.png", false, 0);
        seen.by_keys = save_as(window, folder + L"kisayol.txt", true, 0);
        // The third type writes one PNG per page: the first keeps the typed name and the second
        // becomes tum-2.png. Only the first is waited for here; the second is looked at once the
        // preview has closed.
        seen.per_page = save_as(window, folder + L"tum.png", false, 3);
        // No extension and the type list as it opened: PDF, the first type.
        SetForegroundWindow(window);
        // Done step by step because save_as waits for the name as typed, while this file is typed
        // as "belge" and appears as "belge.pdf".
        driver::ClickById(window, ui::kPreviewSave);
        if (HWND dialog = driver::WaitForWindow(L"#32770", nullptr, 5000)) {
          Sleep(300);
          SetDlgItemTextW(dialog, 1148, (folder + L"belge").c_str());
          driver::ClickById(dialog, IDOK);
          seen.pdf = driver::WaitUntil(
              [&] { return !IsWindow(dialog) && FileExists(folder + L"belge.pdf"); }, 5000);
        }
        // A dialog or message box still open would keep the preview from ending, so it is closed
        // first. FindOwnWindow looks once and does not wait, so this costs no time when there is
        // none.
        if (HWND left = driver::FindOwnWindow(L"#32770", nullptr)) driver::CloseBox(left);
        driver::CloseBox(window);
      },
      [&] { ui::CurrentToolkit().ShowPreview(document, ui::PreviewOptions{}); });
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.by_button) << "the Save button";
  EXPECT_TRUE(seen.by_keys) << "Ctrl+S";
  EXPECT_TRUE(seen.per_page) << "one PNG per page";
  EXPECT_TRUE(seen.pdf) << "PDF is the default type";
  const std::string pdf = testing::ReadFileOrEmpty(folder + L"belge.pdf");
  EXPECT_EQ(pdf.compare(0, 8, "%PDF-1.7"), 0);
  EXPECT_NE(pdf.find("/FontFile2"), std::string::npos) << "fonts embedded";
  EXPECT_EQ(testing::ReadFileOrEmpty(folder + L"sayfa.txt"), render::RenderText(document));
  EXPECT_EQ(testing::ReadFileOrEmpty(folder + L"kisayol.txt"), render::RenderText(document));
  const auto size = PngSize(testing::ReadFileOrEmpty(folder + L"sayfa.png"));
  // 210 mm * 96 / 25.4 = 793.7 and 297 mm * 96 / 25.4 = 1122.5, rounded to 794 and 1123. TwoPages
  // sets no page size, so this is also the default of render::Page.
  EXPECT_EQ(size.first, 794u) << "A4 at 96 dots per inch";
  EXPECT_EQ(size.second, 1123u);
  EXPECT_FALSE(FileExists(folder + L"sayfa-2.png")) << "only the page on display";
  EXPECT_EQ(PngSize(testing::ReadFileOrEmpty(folder + L"tum-2.png")).first, 794u);
  EXPECT_EQ(PngSize(testing::ReadFileOrEmpty(folder + L"tum.png")).first, 794u);
  for (const wchar_t* name :
       {L"sayfa.txt", L"sayfa.png", L"kisayol.txt", L"tum.png", L"tum-2.png", L"belge.pdf"})
    DeleteFileW((folder + name).c_str());
  // Removes only an empty folder, so the files have to be deleted first.
  RemoveDirectoryW(folder.c_str());
}

// Names as a user types them into the real Save As dialog: trailing dots
// and blanks are dropped as Windows drops them before the extension is
// looked at, and full paths of 257 and 258 characters (which Windows
// itself creates) are saved, their temporaries beyond MAX_PATH included.
TEST(UiWin32Test, PreviewSavesNamesAsWindowsMakesThem) {
  render::Document document = TwoPages();
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base =
      std::wstring(temp) + L"kavrelin-names-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(base.c_str(), nullptr);
  // A folder whose files' full paths, "x.pdf" included, are length long.
  auto long_path = [&](std::size_t length) {
    // The 6 stands for the backslash and "x.pdf". With a base of 60 characters and a length of
    // 257, 191 letters are added: 60 + 191 + 6 = 257. The base may not be longer than length - 6,
    // or the unsigned subtraction would wrap.
    const std::wstring folder = base + std::wstring(length - 6 - base.size(), L'k') + L"\\";
    CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
    return folder + L"x.pdf";
  };
  auto exists = [](const std::wstring& path) {
    // The prefix allows long paths and also turns off the trimming of trailing dots and blanks, so
    // the name is looked up exactly as written.
    return GetFileAttributesW((L"\\\\?\\" + path).c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  // The long_path calls run while this table is built, so their folders exist before the preview
  // opens.
  const struct {
    std::wstring typed;
    std::wstring saved;  // "" : as typed
  } cases[] = {
      {base + L"dot.", base + L"dot.pdf"},
      {base + L"blank.pdf ", base + L"blank.pdf"},
      {base + L"dots and blanks. . ", base + L"dots and blanks.pdf"},
      {long_path(257), L""},
      {long_path(258), L""},
  };
  std::vector<std::wstring> saved;
  WithDriver(
      [&] {
        HWND window = driver::WaitForWindow(L"KavrelinPreview", L"Print Preview");
        if (window == nullptr) return;
        for (const auto& entry : cases) {
          const std::wstring expected = entry.saved.empty() ? entry.typed : entry.saved;
          SetForegroundWindow(window);
          driver::ClickById(window, ui::kPreviewSave);
          HWND dialog = driver::WaitForWindow(L"#32770", nullptr, 5000);
          // Leaves the loop but still reaches the close below, without which ShowPreview would not
          // return.
          if (dialog == nullptr) break;
          Sleep(300);
          SetDlgItemTextW(dialog, 1148, entry.typed.c_str());
          driver::ClickById(dialog, IDOK);
          // A case that fails is left out of the list and the loop goes on, so one bad name does
          // not hide the results of the others.
          if (driver::WaitUntil([&] { return !IsWindow(dialog) && exists(expected); }, 5000))
            saved.push_back(expected);
          // A failed save shows its reason in a message box.
          if (HWND left = driver::FindOwnWindow(L"#32770", nullptr)) driver::CloseBox(left);
        }
        driver::CloseBox(window);
      },
      [&] { ui::CurrentToolkit().ShowPreview(document, ui::PreviewOptions{}); });
  std::vector<std::wstring> expected;
  for (const auto& entry : cases)
    expected.push_back(entry.saved.empty() ? entry.typed : entry.saved);
  EXPECT_EQ(saved.size(), expected.size());
  // Checks each path again, so that a failure names the file concerned and not just a wrong count.
  for (const std::wstring& path : expected) {
    EXPECT_TRUE(exists(path)) << sys::Narrow(path);
    const std::wstring extended = L"\\\\?\\" + path;
    std::ifstream file(std::filesystem::path(extended), std::ios::binary);
    // Filled with zeros beforehand, so a file that is missing or shorter than 8 bytes compares
    // unequal.
    std::string start(8, '\0');
    file.read(start.data(), 8);
    EXPECT_EQ(start, "%PDF-1.7") << sys::Narrow(path);
  }
  // These names would appear if the extension were looked at before the trimming: "dot." would
  // gain a second dot, and "blank.pdf " would seem to lack its extension.
  EXPECT_FALSE(exists(base + L"dot..pdf"));
  EXPECT_FALSE(exists(base + L"blank.pdf .pdf"));
  std::error_code ignored;
  // Needs the prefix to reach the long paths inside. The error_code form does not throw, so a
  // folder that cannot be removed does not fail the test.
  std::filesystem::remove_all(std::filesystem::path(L"\\\\?\\" + base), ignored);
}

}  // namespace
}  // namespace kavrelin
