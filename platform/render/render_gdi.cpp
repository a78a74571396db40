#include "platform/render/render_gdi.h"

#include <algorithm>
#include <string>

#include "platform/render/gdi_object_win32.h"
#include "platform/sys/wide_text_win32.h"

namespace kavrelin::render {
namespace {

using sys::Wide;

constexpr int kMicrometresPerInch = 25400;
constexpr int kTenthsOfPointPerInch = 720;

COLORREF ColorOf(const Color& color) { return RGB(color.red, color.green, color.blue); }

int Pixels(int micrometres, int dpi, int zoom_percent) {
  return static_cast<int>(static_cast<long long>(micrometres) * dpi * zoom_percent /
                          (100LL * kMicrometresPerInch));
}

HFONT CreateRunFont(const Font& font, const GdiTarget& target) {
  int height =
      -MulDiv(font.size_tenths_pt, target.dpi_y * target.zoom_percent / 100, kTenthsOfPointPerInch);
  return CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, font.underline,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, DEFAULT_PITCH, Wide(font.family).c_str());
}

void DrawRect(HDC dc, const RectShape& rect, const GdiTarget& target) {
  int left = target.origin_x_px + GdiPixelsX(target, rect.left_um);
  int top = target.origin_y_px + GdiPixelsY(target, rect.top_um);
  int right = left + std::max(1, GdiPixelsX(target, rect.width_um));
  int bottom = top + std::max(1, GdiPixelsY(target, rect.height_um));
  const GdiObject<HPEN> pen(
      rect.pen_width_um > 0
          ? CreatePen(PS_SOLID, std::max(1, GdiPixelsX(target, rect.pen_width_um)),
                      ColorOf(rect.pen_color))
          : static_cast<HPEN>(GetStockObject(NULL_PEN)),
      rect.pen_width_um > 0);
  const GdiObject<HBRUSH> brush(rect.filled ? CreateSolidBrush(ColorOf(rect.fill_color))
                                            : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)),
                                rect.filled);
  const SelectedObject pen_selection(dc, pen.Get());
  const SelectedObject brush_selection(dc, brush.Get());
  Rectangle(dc, left, top, right, bottom);
}

void DrawLine(HDC dc, const LineShape& line, const GdiTarget& target) {
  const GdiObject<HPEN> pen(
      CreatePen(PS_SOLID, std::max(1, GdiPixelsX(target, line.width_um)), ColorOf(line.color)));
  const SelectedObject selection(dc, pen.Get());
  MoveToEx(dc, target.origin_x_px + GdiPixelsX(target, line.x1_um),
           target.origin_y_px + GdiPixelsY(target, line.y1_um), nullptr);
  LineTo(dc, target.origin_x_px + GdiPixelsX(target, line.x2_um),
         target.origin_y_px + GdiPixelsY(target, line.y2_um));
}

void DrawRun(HDC dc, const TextRun& run, const GdiTarget& target) {
  const GdiObject<HFONT> font(CreateRunFont(run.font, target));
  const SelectedObject selection(dc, font.Get());
  SetTextColor(dc, ColorOf(run.font.color));
  int left = target.origin_x_px + GdiPixelsX(target, run.left_um);
  int width = GdiPixelsX(target, run.width_um);
  UINT align = TA_BASELINE | TA_LEFT;
  int x = left;
  if (run.alignment == Alignment::Center) {
    align = TA_BASELINE | TA_CENTER;
    x = left + width / 2;
  } else if (run.alignment == Alignment::Right) {
    align = TA_BASELINE | TA_RIGHT;
    x = left + width;
  }
  SetTextAlign(dc, align);
  int y = target.origin_y_px + GdiPixelsY(target, run.top_um + run.baseline_um);
  std::wstring text = Wide(run.text);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

int GdiPixelsX(const GdiTarget& target, int micrometres) {
  return Pixels(micrometres, target.dpi_x, target.zoom_percent);
}
int GdiPixelsY(const GdiTarget& target, int micrometres) {
  return Pixels(micrometres, target.dpi_y, target.zoom_percent);
}

void DrawPageGdi(HDC dc, const Page& page, const GdiTarget& target) {
  int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  for (const RectShape& rect : page.rects) DrawRect(dc, rect, target);
  for (const LineShape& line : page.lines) DrawLine(dc, line, target);
  for (const TextRun& run : page.texts) DrawRun(dc, run, target);
  RestoreDC(dc, saved);
}

}  // namespace kavrelin::render
