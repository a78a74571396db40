// Where a report's page lands on a printer's sheet: as designed when it fits
// and everything it draws lies within the area the printer can print; else
// scaled down (never up) and moved just enough to bring its print into that
// area; refused when that would take it below kLeastPrintScalePercent.
// Also the paper a page is made for, by the names printers know. Both builds
// (the Windows preview prints with it; its rules are tested natively).
#pragma once

#include <string>

#include "platform/render/page.h"

namespace kavrelin::render {

constexpr int kLeastPrintScalePercent = 50;

// A sheet as the printer reports it, in the orientation it is printed.
struct PrinterSheet {
  int width_um = 0, height_um = 0;
  int printable_left_um = 0, printable_top_um = 0;
  int printable_width_um = 0, printable_height_um = 0;
};

struct PageFit {
  bool refused = false;
  int scale_percent = 100;
  int offset_x_um = 0, offset_y_um = 0;  // where the page's top-left corner lands
  // Why the page is scaled or refused, in a sentence for the person and the
  // log; "" when it prints as designed.
  std::string reason;
};

PageFit FitPageToSheet(const Page& page, const PrinterSheet& sheet);

// "A4" or "Letter" for a page of that size in either orientation (within a
// millimetre), "" for any other size.
std::string PaperName(int width_um, int height_um);

}  // namespace kavrelin::render
