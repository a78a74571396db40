// The platform's text metrics (the font service on Linux, GDI under Wine),
// checked for what layout relies on rather than for exact numbers
// (font_service_pango_test compares the Linux ones exactly).
#include "platform/render/text_metrics.h"

#include <gtest/gtest.h>

namespace kavrelin::render {
namespace {

TEST(TextMetricsTest, WidthsAddUpAndScaleWithTheFont) {
  const std::unique_ptr<TextMetrics> metrics = CreateTextMetrics();
  Font font;
  EXPECT_EQ(metrics->TextWidthUm(font, ""), 0);
  const int word = metrics->TextWidthUm(font, "Işık");
  EXPECT_GT(word, 1000);
  EXPECT_LT(word, 20000);
  EXPECT_NEAR(metrics->TextWidthUm(font, "IşıkIşık"), 2 * word, 2);
  EXPECT_GT(metrics->TextWidthUm(font, "WWWW"), metrics->TextWidthUm(font, "iiii"));
  for (const char* letter : {"Ç", "Ğ", "İ", "Ö", "Ş", "Ü", "ç", "ğ", "ı", "ö", "ş", "ü"})
    EXPECT_GT(metrics->TextWidthUm(font, letter), 0) << letter;

  Font twice = font;
  twice.size_tenths_pt = 2 * font.size_tenths_pt;
  EXPECT_NEAR(metrics->TextWidthUm(twice, "Işık"), 2 * word, word / 50 + 2);
  Font bold = font;
  bold.bold = true;
  EXPECT_GE(metrics->TextWidthUm(bold, "Işık"), word);

  const FontExtents extents = metrics->Extents(font);
  EXPECT_GT(extents.ascent_um, extents.descent_um);
  EXPECT_GT(extents.descent_um, 0);
  // A 10 pt font's lines are a little more than 10 pt (3528 µm) apart.
  EXPECT_GT(extents.LineHeightUm(), 3000);
  EXPECT_LT(extents.LineHeightUm(), 6000);
}

}  // namespace
}  // namespace kavrelin::render
