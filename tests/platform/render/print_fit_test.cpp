// Where a page lands on a printer's sheet (print_fit.h), with the figures
// worked out by hand: as designed, scaled to the paper, moved out of the
// margin a printer cannot print, or refused below half size.
#include "platform/render/print_fit.h"

#include <gtest/gtest.h>

namespace kavrelin::render {
namespace {

// A page whose print is one rectangle.
Page PageWithInk(int width_um, int height_um, int left, int top, int right, int bottom) {
  Page page;
  page.width_um = width_um;
  page.height_um = height_um;
  // The four ink arguments are edges measured from the page's top left corner, while the shape
  // holds a corner and a size, so the size is the difference: A4WithInk's 6350 to 203650 becomes
  // 197300 wide.
  RectShape rect;
  rect.left_um = left;
  rect.top_um = top;
  rect.width_um = right - left;
  rect.height_um = bottom - top;
  page.rects.push_back(rect);
  return page;
}

// An A4 page printed within 6.35 mm of its edges.
Page A4WithInk() { return PageWithInk(210000, 297000, 6350, 6350, 203650, 290650); }

// An A4 laser printer that cannot print the outer 4.23 mm.
constexpr PrinterSheet kA4Laser = {210000, 297000, 4230, 4230, 201540, 288540};

// Both the page against the paper and the ink against the printable area can limit the scale, cut
// down to a whole percent. On Letter the paper would allow 94% (279400 / 297000), but the ink is
// 284300 high and 266700 is printable, which gives 93%. The offset then brings the scaled ink to
// the printable edge: 6350 - 6350 × 0.93 = 444.5, rounded to 445. A3 on A5 comes to 49% (148000 /
// 297000) and is refused, with scale and offsets left at 100 and 0.
TEST(PrintFitTest, APageIsPrintedAsDesignedScaledMovedOrRefused) {
  const struct {
    const char* what;
    Page page;
    PrinterSheet sheet;
    PageFit expected;
  } cases[] = {
      {"A4 within its margins on A4", A4WithInk(), kA4Laser, {false, 100, 0, 0, ""}},
      {"A4 on Letter",
       A4WithInk(),
       {215900, 279400, 6350, 6350, 203200, 266700},
       {false, 93, 445, 445,
        "Printed at 93%: the page (210 × 297 mm) is larger than the printer's paper (216 × 279 "
        "mm)."}},
      {"print in the unprintable margin",
       PageWithInk(210000, 297000, 2000, 10000, 208000, 20000),
       kA4Laser,
       {false, 97, 2290, 0,
        "Printed at 97%: what the page prints reaches into the margin the printer cannot print "
        "(202 × 289 mm printable)."}},
      {"a margin too narrow, but room beside",
       PageWithInk(210000, 297000, 2000, 10000, 100000, 20000),
       kA4Laser,
       {false, 100, 2230, 0,
        "Printed moved into the printable area: what the page prints reaches into the margin the "
        "printer cannot print (202 × 289 mm printable)."}},
      {"landscape on a portrait sheet",
       PageWithInk(297000, 210000, 10000, 10000, 20000, 20000),
       {210000, 297000, 0, 0, 210000, 297000},
       {false, 70, 0, 0,
        "Printed at 70%: the page (297 × 210 mm) is larger than the printer's paper (210 × 297 "
        "mm)."}},
      {"A3 on A5",
       PageWithInk(297000, 420000, 10000, 10000, 287000, 410000),
       {148000, 210000, 0, 0, 148000, 210000},
       {true, 100, 0, 0,
        "Not printed: the page (297 × 420 mm) is larger than the printer's paper (148 × 210 mm), "
        "and it would have to shrink below 50% to fit. Choose a printer or paper that holds the "
        "report's page."}},
  };
  for (const auto& entry : cases) {
    const PageFit fit = FitPageToSheet(entry.page, entry.sheet);
    EXPECT_EQ(fit.refused, entry.expected.refused) << entry.what;
    EXPECT_EQ(fit.scale_percent, entry.expected.scale_percent) << entry.what;
    EXPECT_EQ(fit.offset_x_um, entry.expected.offset_x_um) << entry.what;
    EXPECT_EQ(fit.offset_y_um, entry.expected.offset_y_um) << entry.what;
    // The whole sentence is compared, so a change of wording or of rounding to millimetres (215900
    // is shown as 216, 279400 as 279) fails here. A page printed as designed has an empty reason.
    EXPECT_EQ(fit.reason, entry.expected.reason) << entry.what;
  }
}

// A size may be slightly off and keep its name: 209500 × 297400 is 0.5 and 0.4 mm away from A4.
// The A5 and A3 sizes expect an empty name.
TEST(PrintFitTest, PapersAreNamedAsPrintersNameThemInEitherOrientation) {
  const struct {
    int width_um, height_um;
    const char* name;
  } cases[] = {
      {210000, 297000, "A4"},     {297000, 210000, "A4"},     {209500, 297400, "A4"},
      {215900, 279400, "Letter"}, {279400, 215900, "Letter"}, {148000, 210000, ""},
      {420000, 297000, ""},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(PaperName(entry.width_um, entry.height_um), entry.name)
        << entry.width_um << "x" << entry.height_um;
}

}  // namespace
}  // namespace kavrelin::render
