// GDI renderer of the page model: draws one page onto a device context, the
// screen preview's or a printer's. Micrometres become device pixels by the
// target's resolution and zoom. Windows build only.
#pragma once

#include <windows.h>

#include "platform/render/page.h"

namespace kavrelin::render {

struct GdiTarget {
  int origin_x_px = 0, origin_y_px = 0;  // where the page's top-left corner lands
  int dpi_x = 96, dpi_y = 96;            // device pixels per inch
  int zoom_percent = 100;
};

// Device pixels for a length in micrometres.
int GdiPixelsX(const GdiTarget& target, int micrometres);
int GdiPixelsY(const GdiTarget& target, int micrometres);

// Draws the page's rectangles, then pictures, lines and texts; the page's paper is
// not painted (the caller decides its background). Leaves the DC's state
// as it found it. Throws std::runtime_error naming the run or shape when a
// drawing call fails, so nothing goes missing from a page unreported.
void DrawPageGdi(HDC dc, const Page& page, const GdiTarget& target);

}  // namespace kavrelin::render
