/*
 * Shows the Windows print dialog for a document and sends the chosen pages to the chosen printer.
 * The dialog starts on the report's paper and hands back a device context, a page range and a
 * number of copies. Every chosen page is fitted to the sheet before the job starts, so one refused
 * page ends the print with nothing sent. Two guard objects clean up on every way out: one frees
 * what the dialog returned, the other aborts a job that was not ended.
 */
#include "platform/ui/print_win32.h"

// clang-format off
#include <windows.h>  // first: the other Windows headers need its types
#include <commdlg.h>
// clang-format on

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/print_fit.h"
#include "platform/render/render_gdi.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/ui/win32_util.h"

namespace kavrelin::ui {
namespace {

using win32::Narrow;
using win32::Wide;

constexpr int kMicrometresPerInch = 25400;

// What the print dialog hands back (the printer's device context and the two
// memory blocks of its settings), given back on every path out of a print,
// an exception included.
class PrintDialogHandles {
 public:
  // Keeps a reference, not the handles, so it can be set up before the dialog runs and frees
  // whatever the structure holds at the end, including the settings StartOnReportPaper put there.
  explicit PrintDialogHandles(PRINTDLGW& dialog) : dialog_(dialog) {}
  ~PrintDialogHandles() {
    if (dialog_.hDC != nullptr) DeleteDC(dialog_.hDC);
    if (dialog_.hDevMode != nullptr) GlobalFree(dialog_.hDevMode);
    if (dialog_.hDevNames != nullptr) GlobalFree(dialog_.hDevNames);
  }
  // A copy would free the same handles a second time.
  PrintDialogHandles(const PrintDialogHandles&) = delete;
  PrintDialogHandles& operator=(const PrintDialogHandles&) = delete;

 private:
  PRINTDLGW& dialog_;
};

// A started print job; aborted unless it was ended.
class PrintJob {
 public:
  PrintJob(HDC printer, const std::wstring& name) : printer_(printer) {
    DOCINFOW info{sizeof(DOCINFOW), name.c_str(), nullptr, nullptr, 0};
    // When this throws, the destructor does not run, so no abort is sent for a job that never
    // started.
    if (StartDocW(printer_, &info) <= 0) throw Failure("did not start the job");
  }
  ~PrintJob() {
    if (!ended_) AbortDoc(printer_);
  }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  void Page(const render::Page& page, const render::GdiTarget& target) const {
    // An exception from any of the three steps leaves the page unfinished, and the destructor then
    // aborts the whole job.
    if (StartPage(printer_) <= 0) throw Failure("did not start a page");
    render::DrawPageGdi(printer_, page, target);
    if (EndPage(printer_) <= 0) throw Failure("did not take a page");
  }

  void End() {
    // Set before the call, so that a failed EndDoc is not followed by AbortDoc.
    ended_ = true;
    if (EndDoc(printer_) <= 0) throw Failure("did not take the job");
  }

  // To be called straight after the failing call, since it reads the thread's last error.
  static std::runtime_error Failure(const std::string& what) {
    return std::runtime_error("the printer " + what + " (Win32 error " +
                              std::to_string(GetLastError()) + ")");
  }

 private:
  HDC printer_;
  bool ended_ = false;
};

// The default printer's settings turned to the report's paper and
// orientation, so that the dialog starts from them; the person may still
// choose other settings there.
void StartOnReportPaper(PRINTDLGW& dialog, const render::Page& page) {
  PRINTDLGW defaults{};
  defaults.lStructSize = sizeof(defaults);
  // Fetches the default printer's settings without showing a dialog. Both handles must be null on
  // the way in, which the zeroed structure sees to.
  defaults.Flags = PD_RETURNDEFAULT;
  if (!PrintDlgW(&defaults)) return;  // no printer: the dialog itself says so
  // From here on the two blocks belong to the dialog structure, and PrintDialogHandles frees them.
  dialog.hDevMode = defaults.hDevMode;
  dialog.hDevNames = defaults.hDevNames;
  if (dialog.hDevMode == nullptr) return;
  auto* mode = static_cast<DEVMODEW*>(GlobalLock(dialog.hDevMode));
  if (mode == nullptr) return;
  // The driver heeds a member only when its bit is set in dmFields.
  mode->dmFields |= DM_ORIENTATION;
  // A square page counts as portrait.
  mode->dmOrientation =
      static_cast<short>(page.width_um > page.height_um ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
  const std::string paper = render::PaperName(page.width_um, page.height_um);
  // A size without a name leaves the printer's own paper setting in place.
  if (!paper.empty()) {
    mode->dmFields |= DM_PAPERSIZE;
    mode->dmPaperSize = static_cast<short>(paper == "A4" ? DMPAPER_A4 : DMPAPER_LETTER);
  }
  GlobalUnlock(dialog.hDevMode);
}

std::string PrinterName(const PRINTDLGW& dialog) {
  std::string name = "the printer";
  if (dialog.hDevNames == nullptr) return name;
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(dialog.hDevNames));
  if (names == nullptr) return name;
  // The offset counts characters from the start of the structure, not bytes, so the pointer is
  // cast before the offset is added.
  name = Narrow(reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset);
  GlobalUnlock(dialog.hDevNames);
  return name;
}

// MulDiv multiplies in 64 bits and rounds to the nearest: 4960 pixels at 600 dpi give 209973.
int Micrometres(int pixels, int dpi) { return MulDiv(pixels, kMicrometresPerInch, dpi); }

// The sheet in the printer's DC, and the area on it the printer can print.
render::PrinterSheet SheetOf(HDC printer) {
  // The two resolutions can differ, so each measure is converted with that of its own direction.
  const int dpi_x = GetDeviceCaps(printer, LOGPIXELSX), dpi_y = GetDeviceCaps(printer, LOGPIXELSY);
  render::PrinterSheet sheet;
  sheet.width_um = Micrometres(GetDeviceCaps(printer, PHYSICALWIDTH), dpi_x);
  sheet.height_um = Micrometres(GetDeviceCaps(printer, PHYSICALHEIGHT), dpi_y);
  sheet.printable_left_um = Micrometres(GetDeviceCaps(printer, PHYSICALOFFSETX), dpi_x);
  sheet.printable_top_um = Micrometres(GetDeviceCaps(printer, PHYSICALOFFSETY), dpi_y);
  sheet.printable_width_um = Micrometres(GetDeviceCaps(printer, HORZRES), dpi_x);
  sheet.printable_height_um = Micrometres(GetDeviceCaps(printer, VERTRES), dpi_y);
  return sheet;
}

// The DC's origin is the printable area's corner, not the sheet's.
render::GdiTarget TargetFor(HDC printer, const render::PageFit& fit) {
  render::GdiTarget target;
  target.dpi_x = GetDeviceCaps(printer, LOGPIXELSX);
  target.dpi_y = GetDeviceCaps(printer, LOGPIXELSY);
  target.zoom_percent = fit.scale_percent;
  // The fit counts from the sheet's edge, so the unprintable strip is taken off. An offset of
  // 10000 micrometres at 600 dpi is 236 pixels; with a strip of 100 pixels the origin is 136. A
  // fit that starts inside the strip gives a negative origin.
  target.origin_x_px = MulDiv(fit.offset_x_um, target.dpi_x, kMicrometresPerInch) -
                       GetDeviceCaps(printer, PHYSICALOFFSETX);
  target.origin_y_px = MulDiv(fit.offset_y_um, target.dpi_y, kMicrometresPerInch) -
                       GetDeviceCaps(printer, PHYSICALOFFSETY);
  return target;
}

struct PrintChoice {
  // Both ends are included.
  int first = 0, last = 0;  // page indexes
  int copies = 1;
  bool collate = true;
};

// The dialog counts pages from 1: pages 2 to 4 of 5 become indexes 1 to 3, and an end beyond the
// document is held to its last page. Without PD_PAGENUMS all pages are taken.
PrintChoice ChoiceOf(const PRINTDLGW& dialog, int page_count) {
  PrintChoice choice;
  choice.last = page_count - 1;
  if ((dialog.Flags & PD_PAGENUMS) != 0) {
    choice.first = std::max(0, dialog.nFromPage - 1);
    choice.last = std::min(choice.last, dialog.nToPage - 1);
  }
  choice.copies = std::max<int>(1, dialog.nCopies);
  choice.collate = (dialog.Flags & PD_COLLATE) != 0;
  return choice;
}

// Turns the indexes back into page numbers: 1 to 3 with two copies reads "pages 2-4, 2 copies".
std::string ChoiceText(const PrintChoice& choice) {
  return "pages " + std::to_string(choice.first + 1) + "-" + std::to_string(choice.last + 1) +
         ", " + std::to_string(choice.copies) + (choice.copies == 1 ? " copy" : " copies");
}

// Copies are made here, as the dialog asks when the driver is not told to
// make them: collated, each copy whole; else each page its copies in turn.
void PrintPages(HDC printer, const render::Document& document, const std::wstring& job_name,
                const PrintChoice& choice, const std::vector<render::PageFit>& fits) {
  PrintJob job(printer, job_name);
  // One of the two counts is always 1. Two pages in two copies come out as 1 2 1 2 when collated,
  // else as 1 1 2 2.
  const int rounds = choice.collate ? choice.copies : 1;
  const int repeats = choice.collate ? 1 : choice.copies;
  for (int round = 0; round < rounds; ++round) {
    for (int index = choice.first; index <= choice.last; ++index) {
      // The index is the page's place in the document, while the fits start at the first chosen
      // page, hence the subtraction below.
      const auto page = static_cast<std::size_t>(index);
      for (int repeat = 0; repeat < repeats; ++repeat)
        job.Page(document.pages[page],
                 TargetFor(printer, fits[static_cast<std::size_t>(index - choice.first)]));
    }
  }
  // Reached only when every page was taken; an exception before it aborts the job instead.
  job.End();
}

void Tell(HWND owner, const PreviewOptions& options, const std::string& text, UINT icon) {
  MessageBoxW(owner, Wide(text).c_str(), Wide(options.caption).c_str(), MB_OK | icon);
}

void PrintWithDialog(HWND owner, const render::Document& document, const PreviewOptions& options) {
  const int page_count = static_cast<int>(document.pages.size());
  PRINTDLGW dialog{};
  dialog.lStructSize = sizeof(dialog);
  const PrintDialogHandles handles(dialog);
  // Needs at least one page, which PrintFromPreview makes sure of.
  StartOnReportPaper(dialog, document.pages.front());
  dialog.hwndOwner = owner;
  dialog.Flags = PD_RETURNDC | PD_NOSELECTION;
  dialog.nFromPage = 1;
  // The dialog's page fields are 16 bits wide, so a longer document is offered up to page 65535.
  dialog.nToPage = static_cast<WORD>(std::min(page_count, 0xFFFF));
  dialog.nMinPage = 1;
  dialog.nMaxPage = dialog.nToPage;
  dialog.nCopies = 1;
  if (!PrintDlgW(&dialog)) {
    const DWORD error = CommDlgExtendedError();
    if (error == 0) return;  // cancelled: nothing is printed
    sys::Diagnostic("the print dialog could not be shown (error " + std::to_string(error) + ")");
    Tell(owner, options, "No printer is available.", MB_ICONERROR);
    return;
  }
  const std::string printer = PrinterName(dialog);
  const std::string job = "print of \"" + options.print_job_name + "\" on " + printer;
  const PrintChoice choice = ChoiceOf(dialog, page_count);
  const render::PrinterSheet sheet = SheetOf(dialog.hDC);
  std::vector<render::PageFit> fits;
  std::string notes;
  // Fitted in page order, as PrintPages expects, and before any job exists.
  for (int index = choice.first; index <= choice.last; ++index) {
    fits.push_back(render::FitPageToSheet(document.pages[static_cast<std::size_t>(index)], sheet));
    const render::PageFit& fit = fits.back();
    if (fit.refused) {
      sys::Diagnostic(job + ": page " + std::to_string(index + 1) + ": " + fit.reason);
      return Tell(owner, options, fit.reason, MB_ICONERROR);
    }
    // A remark that holds for many pages is told once.
    if (!fit.reason.empty() && notes.find(fit.reason) == std::string::npos)
      notes += (notes.empty() ? "" : " ") + fit.reason;
  }
  try {
    PrintPages(dialog.hDC, document, Wide(options.print_job_name), choice, fits);
    // A successful print is logged in any case, but the person gets a message only when there are
    // remarks on the fit.
    sys::Diagnostic(job + ": sent, " + ChoiceText(choice) + (notes.empty() ? "" : "; " + notes));
    if (!notes.empty())
      Tell(owner, options, "Printed on " + printer + ". " + notes, MB_ICONWARNING);
  } catch (const std::exception& error) {
    sys::Diagnostic(job + " failed: " + error.what());
    Tell(owner, options, std::string("Printing failed: ") + error.what() + ".", MB_ICONERROR);
  }
}

}  // namespace

void PrintFromPreview(HWND owner, const render::Document& document, const PreviewOptions& options) {
  if (document.pages.empty()) return;
  try {
    PrintWithDialog(owner, document, options);
  } catch (const std::exception& error) {
    // Only an allocation can end up here; the preview stays open all the same.
    sys::Diagnostic(std::string("printing failed: ") + error.what());
  }
}

}  // namespace kavrelin::ui
