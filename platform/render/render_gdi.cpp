#include "platform/render/render_gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/gdi_object_win32.h"
#include "platform/render/image.h"
#include "platform/render/shipped_fonts.h"
#include "platform/sys/wide_text_win32.h"

namespace kavrelin::render {
namespace {

using sys::Wide;

constexpr int kMicrometresPerInch = 25400;
constexpr int kTenthsOfPointPerInch = 720;

// The DC's state saved on construction and restored on every way out.
class SavedDcState {
 public:
  explicit SavedDcState(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~SavedDcState() { RestoreDC(dc_, saved_); }
  SavedDcState(const SavedDcState&) = delete;
  SavedDcState& operator=(const SavedDcState&) = delete;

 private:
  HDC dc_;
  int saved_;
};

COLORREF ColorOf(const Color& color) { return RGB(color.red, color.green, color.blue); }

// The product needs 64 bits: 210000 micrometres at 600 dpi and 100 percent is 12,600,000,000
// before the division. The result is cut toward zero, so 1000 micrometres at 96 dpi, 3.78 pixels,
// gives 3.
int Pixels(int micrometres, int dpi, int zoom_percent) {
  return static_cast<int>(static_cast<long long>(micrometres) * dpi * zoom_percent /
                          (100LL * kMicrometresPerInch));
}

// Below this em height in device pixels, hinting drops or merges small glyph
// parts (the dot of İ sinks into its stem, the breve of Ğ into the letter),
// so such runs are drawn larger and averaged down (DrawRunSmoothed).
constexpr int kSmoothBelowEmPx = 28;
constexpr int kMostSupersampling = 8;

// The font's em height in device pixels, times scale.
int EmPixels(const Font& font, const GdiTarget& target, int scale) {
  // The scale is applied before MulDiv rounds to nearest: 10 pt at 96 dpi gives 13 pixels, and at
  // scale 3 it gives 40, not 39.
  return MulDiv(font.size_tenths_pt, target.dpi_y * target.zoom_percent / 100 * scale,
                kTenthsOfPointPerInch);
}

HFONT CreateRunFont(const Font& font, const GdiTarget& target, int scale = 1) {
  // A negative height asks for an em of this size; a positive one would be taken as the cell
  // height, with internal leading included.
  return CreateFontW(-EmPixels(font, target, scale), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL,
                     font.italic, font.underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                     Wide(font.family).c_str());
}

// Where a run's text starts on its baseline, in device pixels (fractional),
// for a text width_px wide.
double TextStartX(const TextRun& run, const GdiTarget& target, double width_px) {
  const int left = target.origin_x_px + GdiPixelsX(target, run.left_um);
  const int box = GdiPixelsX(target, run.width_um);
  // With a box of 100 pixels and a text of 40, centred text starts 30 pixels in and right-aligned
  // text 60.
  if (run.alignment == Alignment::Center) return left + box / 2.0 - width_px / 2;
  if (run.alignment == Alignment::Right) return left + box - width_px;
  return left;
}

// Whether small runs may go through a blended bitmap (DrawRunSmoothed): only
// on a screen or a bitmap. A printer rasterises the outlines itself at its
// own resolution, keeps the text as text in the job, and often cannot blend
// at all (AlphaBlend fails there and would leave the run out). The device's
// SHADEBLENDCAPS cannot decide alone: Wine reports SB_NONE for screens and
// bitmaps that do blend. Where a blend fails all the same, the run is drawn
// plainly.
bool CanSmooth(HDC dc) { return GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY; }

// A drawing call that failed: the run or shape is missing from the page, so
// the caller hears of it.
[[noreturn]] void ThrowDrawingFailed(const std::string& what) {
  throw std::runtime_error(what + " could not be drawn (Win32 error " +
                           std::to_string(GetLastError()) + ")");
}

// A small run drawn scale times larger in white on black into a bitmap of
// its own, averaged down to coverage, and laid onto dc in the run's colour
// through AlphaBlend; every part of every glyph keeps its share of ink.
// False when a step failed and nothing was drawn (the caller draws the run
// plainly instead).
bool DrawRunSmoothed(HDC dc, const TextRun& run, const GdiTarget& target, int scale) {
  const MemoryDc big(dc);
  const GdiObject<HFONT> font(CreateRunFont(run.font, target, scale));
  const std::wstring text = Wide(run.text);
  TEXTMETRICW metrics{};
  SIZE extent{};
  {
    const SelectedObject selection(big.Get(), font.Get());
    GetTextMetricsW(big.Get(), &metrics);
    GetTextExtentPoint32W(big.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
  }
  // A margin of half an em on every side holds overhangs (italics, accents).
  const int margin = std::max(1, static_cast<int>(metrics.tmHeight / 2 / scale));
  const double start_x = TextStartX(run, target, static_cast<double>(extent.cx) / scale);
  const int baseline_y = target.origin_y_px + GdiPixelsY(target, run.top_um + run.baseline_um);
  const int left = static_cast<int>(std::floor(start_x)) - margin;
  const int above = static_cast<int>((metrics.tmAscent + scale - 1) / scale) + margin;
  const int below = static_cast<int>((metrics.tmDescent + scale - 1) / scale) + margin;
  const int columns =
      static_cast<int>(std::ceil(start_x - left + 1.0 * extent.cx / scale)) + margin;
  const int rows = above + below;
  BITMAPINFO info{};
  info.bmiHeader = {
      sizeof(BITMAPINFOHEADER), columns * scale, -rows * scale, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* big_bits = nullptr;
  const GdiObject<HBITMAP> big_bitmap(
      CreateDIBSection(big.Get(), &info, DIB_RGB_COLORS, &big_bits, nullptr, 0));
  if (big_bitmap.Get() == nullptr) return false;
  {
    const SelectedObject bitmap_selection(big.Get(), big_bitmap.Get());
    const SelectedObject font_selection(big.Get(), font.Get());
    SetBkMode(big.Get(), TRANSPARENT);
    SetTextColor(big.Get(), RGB(255, 255, 255));
    SetTextAlign(big.Get(), TA_BASELINE | TA_LEFT);
    TextOutW(big.Get(), static_cast<int>(std::lround((start_x - left) * scale)), above * scale,
             text.c_str(), static_cast<int>(text.size()));
    GdiFlush();
  }
  // Coverage averaged over each scale x scale block, as premultiplied BGRA
  // in the run's colour.
  info.bmiHeader.biWidth = columns;
  info.bmiHeader.biHeight = -rows;
  const MemoryDc small(dc);
  void* small_bits = nullptr;
  const GdiObject<HBITMAP> small_bitmap(
      CreateDIBSection(small.Get(), &info, DIB_RGB_COLORS, &small_bits, nullptr, 0));
  if (small_bitmap.Get() == nullptr) return false;
  const auto* source = static_cast<const std::uint8_t*>(big_bits);
  auto* target_pixels = static_cast<std::uint8_t*>(small_bits);
  const auto big_width = static_cast<std::size_t>(columns) * static_cast<std::size_t>(scale);
  const Color& color = run.font.color;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      unsigned sum = 0;
      for (int y = row * scale; y < (row + 1) * scale; ++y) {
        const std::uint8_t* line = source + static_cast<std::size_t>(y) * big_width * 4;
        for (int x = column * scale; x < (column + 1) * scale; ++x)
          sum += line[static_cast<std::size_t>(x) * 4 + 1];  // green: the coverage
      }
      const unsigned alpha = sum / static_cast<unsigned>(scale * scale);
      std::uint8_t* pixel =
          target_pixels + (static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                           static_cast<std::size_t>(column)) *
                              4;
      pixel[0] = static_cast<std::uint8_t>(color.blue * alpha / 255);
      pixel[1] = static_cast<std::uint8_t>(color.green * alpha / 255);
      pixel[2] = static_cast<std::uint8_t>(color.red * alpha / 255);
      pixel[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  const SelectedObject selection(small.Get(), small_bitmap.Get());
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // GdiAlphaBlend is gdi32's own (msimg32's AlphaBlend forwards to it).
  return GdiAlphaBlend(dc, left, baseline_y - above, columns, rows, small.Get(), 0, 0, columns,
                       rows, blend) != FALSE;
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
  if (!Rectangle(dc, left, top, right, bottom)) ThrowDrawingFailed("a rectangle");
}

// A picture's pixels in a 32-bit DIB section, laid into its box through
// GdiAlphaBlend (its alpha kept), clipped to the frame. A printer whose
// driver cannot blend gets the picture over white through StretchDIBits.
void DrawPicture(HDC dc, const ImageShape& shape, const GdiTarget& target) {
  const Image& image = *shape.image;
  const int left = target.origin_x_px + GdiPixelsX(target, shape.left_um);
  const int top = target.origin_y_px + GdiPixelsY(target, shape.top_um);
  const int width = std::max(1, GdiPixelsX(target, shape.width_um));
  const int height = std::max(1, GdiPixelsY(target, shape.height_um));
  const SavedDcState saved(dc);
  const int frame_left = target.origin_x_px + GdiPixelsX(target, shape.frame_left_um);
  const int frame_top = target.origin_y_px + GdiPixelsY(target, shape.frame_top_um);
  IntersectClipRect(dc, frame_left, frame_top,
                    frame_left + GdiPixelsX(target, shape.frame_width_um),
                    frame_top + GdiPixelsY(target, shape.frame_height_um));
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  std::vector<std::uint32_t> pixels = PremultipliedArgb(image);
  BITMAPINFO info{};
  info.bmiHeader = {
      sizeof(BITMAPINFOHEADER), image.width_px, -image.height_px, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const MemoryDc source(dc);
  void* bits = nullptr;
  const GdiObject<HBITMAP> bitmap(
      CreateDIBSection(source.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  bool drawn = false;
  if (source.Get() != nullptr && bitmap.Get() != nullptr && bits != nullptr) {
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof pixels[0]);
    const SelectedObject selection(source.Get(), bitmap.Get());
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    drawn = GdiAlphaBlend(dc, left, top, width, height, source.Get(), 0, 0, image.width_px,
                          image.height_px, blend) != FALSE;
  }
  if (!drawn) {
    for (std::uint32_t& pixel : pixels) {
      const std::uint32_t clear = 0xFFU - (pixel >> 24U);  // what white shows through
      const auto over_white = [&](unsigned shift) {
        return std::min(0xFFU, ((pixel >> shift) & 0xFFU) + clear) << shift;
      };
      pixel = over_white(16U) | over_white(8U) | over_white(0U);
    }
    if (StretchDIBits(dc, left, top, width, height, 0, 0, image.width_px, image.height_px,
                      pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY) == 0)
      ThrowDrawingFailed("a picture");
  }
}

// A picture in its frame, then the frame's border.
void DrawImage(HDC dc, const ImageShape& shape, const GdiTarget& target) {
  if (shape.image && shape.image->width_px > 0 && shape.width_um > 0 && shape.height_um > 0)
    DrawPicture(dc, shape, target);
  if (shape.pen_width_um <= 0) return;
  DrawRect(dc,
           RectShape{shape.frame_left_um, shape.frame_top_um, shape.frame_width_um,
                     shape.frame_height_um, shape.pen_width_um, shape.pen_color, false, Color{}},
           target);
}

void DrawLine(HDC dc, const LineShape& line, const GdiTarget& target) {
  const GdiObject<HPEN> pen(
      CreatePen(PS_SOLID, std::max(1, GdiPixelsX(target, line.width_um)), ColorOf(line.color)));
  const SelectedObject selection(dc, pen.Get());
  MoveToEx(dc, target.origin_x_px + GdiPixelsX(target, line.x1_um),
           target.origin_y_px + GdiPixelsY(target, line.y1_um), nullptr);
  if (!LineTo(dc, target.origin_x_px + GdiPixelsX(target, line.x2_um),
              target.origin_y_px + GdiPixelsY(target, line.y2_um)))
    ThrowDrawingFailed("a line");
}

void DrawRun(HDC dc, const TextRun& run, const GdiTarget& target) {
  if (run.text.empty()) return;
  const int em_px = EmPixels(run.font, target, 1);
  if (em_px > 0 && em_px < kSmoothBelowEmPx && CanSmooth(dc)) {
    const int scale = std::min(kMostSupersampling, (kSmoothBelowEmPx + em_px - 1) / em_px);
    if (DrawRunSmoothed(dc, run, target, scale)) return;
  }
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
  if (!TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size())))
    ThrowDrawingFailed("the text \"" + run.text + "\"");
}

}  // namespace

int GdiPixelsX(const GdiTarget& target, int micrometres) {
  return Pixels(micrometres, target.dpi_x, target.zoom_percent);
}
int GdiPixelsY(const GdiTarget& target, int micrometres) {
  return Pixels(micrometres, target.dpi_y, target.zoom_percent);
}

void DrawPageGdi(HDC dc, const Page& page, const GdiTarget& target) {
  EnsureShippedFonts();
  const SavedDcState saved(dc);
  SetBkMode(dc, TRANSPARENT);
  for (const RectShape& rect : page.rects) DrawRect(dc, rect, target);
  for (const ImageShape& image : page.images) DrawImage(dc, image, target);
  for (const LineShape& line : page.lines) DrawLine(dc, line, target);
  for (const TextRun& run : page.texts) DrawRun(dc, run, target);
}

}  // namespace kavrelin::render
