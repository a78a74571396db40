/*
 * Works out the percentage and offset at which a page goes onto a printer's sheet, and names the
 * paper a page size matches. FitPageToSheet gathers the box of everything the page draws, tests
 * the page against the sheet and that box against the printable area, and returns early when both
 * pass. Otherwise it picks a scale first and then an offset, since the offset depends on the box
 * at its final size. Lengths are whole micrometres, and nothing is kept between calls.
 */
#include "platform/render/print_fit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace kavrelin::render {
namespace {

constexpr int kToleranceUm = 1000;  // a millimetre: drivers round their sizes
constexpr int kMicrometresPerMillimetre = 1000;

// Starts inside out, so the first Add replaces all four edges. A box of zero width or height, such
// as a hairline's, does not count as empty.
struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  bool Empty() const { return left > right || top > bottom; }
  void Add(int x1, int y1, int x2, int y2) {
    left = std::min({left, x1, x2});
    top = std::min({top, y1, y2});
    right = std::max({right, x1, x2});
    bottom = std::max({bottom, y1, y2});
  }
};

// What the page draws: its texts' boxes, rectangles, pictures' frames and
// lines (with half their width).
Box InkBox(const Page& page) {
  Box box;
  for (const TextRun& run : page.texts)
    if (!run.text.empty())
      box.Add(run.left_um, run.top_um, run.left_um + run.width_um, run.top_um + run.height_um);
  for (const RectShape& rect : page.rects)
    box.Add(rect.left_um, rect.top_um, rect.left_um + rect.width_um, rect.top_um + rect.height_um);
  for (const ImageShape& image : page.images)
    box.Add(image.frame_left_um, image.frame_top_um, image.frame_left_um + image.frame_width_um,
            image.frame_top_um + image.frame_height_um);
  for (const LineShape& line : page.lines) {
    // Lines may run in either direction, so half the width is taken off the smaller coordinate and
    // added to the larger, on both axes.
    const int half = line.width_um / 2;
    box.Add(std::min(line.x1_um, line.x2_um) - half, std::min(line.y1_um, line.y2_um) - half,
            std::max(line.x1_um, line.x2_um) + half, std::max(line.y1_um, line.y2_um) + half);
  }
  return box;
}

// Rounds to the nearest millimetre: 215900 by 279400 gives "216 × 279 mm".
std::string Millimetres(int width_um, int height_um) {
  const auto mm = [](int um) {
    return std::to_string((um + kMicrometresPerMillimetre / 2) / kMicrometresPerMillimetre);
  };
  return mm(width_um) + " × " + mm(height_um) + " mm";
}

// Rounds down, so the result never exceeds the room: 279400 available for 297000 wanted gives 94.
// An extent of zero needs no shrinking and would otherwise divide by zero.
int ScaleToFit(long long available, long long wanted) {
  if (wanted <= 0) return 100;
  return static_cast<int>(std::min(100LL, available * 100 / wanted));
}

// The shift that brings [low, high] into [from, to] where it can: the low
// edge wins when the span is wider (it cannot be after scaling).
int ShiftInto(int low, int high, int from, int to) {
  // For [10000, 207000] into [5000, 205000] this is max(-5000, -2000), a move of -2000.
  if (high > to) return std::max(from - low, to - high);
  if (low < from) return from - low;
  return 0;
}

}  // namespace

PageFit FitPageToSheet(const Page& page, const PrinterSheet& sheet) {
  PageFit fit;
  Box ink = InkBox(page);
  // A page that draws nothing is judged by its whole area; the untouched box would overflow in the
  // subtractions below.
  if (ink.Empty()) ink.Add(0, 0, page.width_um, page.height_um);
  const int printable_right = sheet.printable_left_um + sheet.printable_width_um;
  const int printable_bottom = sheet.printable_top_um + sheet.printable_height_um;
  const bool fits_sheet = page.width_um <= sheet.width_um + kToleranceUm &&
                          page.height_um <= sheet.height_um + kToleranceUm;
  const bool within_printable = ink.left >= sheet.printable_left_um - kToleranceUm &&
                                ink.top >= sheet.printable_top_um - kToleranceUm &&
                                ink.right <= printable_right + kToleranceUm &&
                                ink.bottom <= printable_bottom + kToleranceUm;
  if (fits_sheet && within_printable) return fit;
  int scale = std::min(ScaleToFit(sheet.printable_width_um, ink.right - ink.left),
                       ScaleToFit(sheet.printable_height_um, ink.bottom - ink.top));
  // The drawn box may be small on a page that is too large, so the page itself must also fit the
  // sheet. This always gives less than 100 here.
  if (!fits_sheet)
    scale = std::min({scale, ScaleToFit(sheet.width_um, page.width_um),
                      ScaleToFit(sheet.height_um, page.height_um)});
  const std::string why =
      fits_sheet
          ? "what the page prints reaches into the margin the printer cannot print (" +
                Millimetres(sheet.printable_width_um, sheet.printable_height_um) + " printable)"
          : "the page (" + Millimetres(page.width_um, page.height_um) +
                ") is larger than the printer's paper (" +
                Millimetres(sheet.width_um, sheet.height_um) + ")";
  if (scale < kLeastPrintScalePercent) {
    fit.refused = true;
    fit.reason = "Not printed: " + why + ", and it would have to shrink below " +
                 std::to_string(kLeastPrintScalePercent) +
                 "% to fit. Choose a printer or paper that holds the report's page.";
    return fit;
  }
  // Set only after the refusal test, so a refused fit keeps 100% and no offset.
  fit.scale_percent = scale;
  // Edges are measured from the page's top-left corner, so they shrink towards it: at 94%, 20000
  // becomes 18800.
  const auto scaled = [scale](int um) {
    return static_cast<int>(static_cast<long long>(um) * scale / 100);
  };
  fit.offset_x_um =
      ShiftInto(scaled(ink.left), scaled(ink.right), sheet.printable_left_um, printable_right);
  fit.offset_y_um =
      ShiftInto(scaled(ink.top), scaled(ink.bottom), sheet.printable_top_um, printable_bottom);
  fit.reason = scale == 100 ? "Printed moved into the printable area: " + why + "."
                            : "Printed at " + std::to_string(scale) + "%: " + why + ".";
  return fit;
}

std::string PaperName(int width_um, int height_um) {
  // Sorting the sides makes portrait and landscape compare alike.
  const int narrow = std::min(width_um, height_um), wide = std::max(width_um, height_um);
  const auto near = [&](int want_narrow, int want_wide) {
    return std::abs(narrow - want_narrow) <= kToleranceUm &&
           std::abs(wide - want_wide) <= kToleranceUm;
  };
  if (near(210000, 297000)) return "A4";
  if (near(215900, 279400)) return "Letter";
  return "";
}

}  // namespace kavrelin::render
