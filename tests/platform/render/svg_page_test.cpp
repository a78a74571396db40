// The SVG form of a page, as the designer draws it: the text of the data can
// never become markup, and each run sits where the PDF writer puts it (its
// alignment in its box, at the width the metrics give).
#include "platform/render/svg_page.h"

#include <gtest/gtest.h>

#include <memory>

namespace kavrelin::render {
namespace {

TEST(SvgPageTest, DataTextIsEscapedAndRunsSitAtTheirAlignedPlace) {
  const std::unique_ptr<TextMetrics> metrics = CreateTextMetrics();
  Page page;
  TextRun run;
  run.left_um = 10000;
  run.top_um = 20000;
  run.width_um = 50000;
  run.baseline_um = 3000;
  run.text = "</text><script>alert(\"x\")</script>&";
  page.texts.push_back(run);
  run.alignment = Alignment::Right;
  run.text = "Işık";
  page.texts.push_back(run);
  const std::string svg = PageSvg(page, *metrics);
  EXPECT_EQ(svg.find("<script>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("&lt;/text&gt;&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;</text>"),
            std::string::npos)
      << svg;
  // Right aligned: its right edge at the box's, 60 mm from the page's left.
  const int width = metrics->TextWidthUm(run.font, "Işık");
  const std::string x = "x=\"" + std::to_string(60000 - width) + ".0\" y=\"23000.0\"";
  EXPECT_NE(svg.find(x), std::string::npos) << x << " in " << svg;
  EXPECT_NE(svg.find("textLength=\"" + std::to_string(width) + ".0\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("viewBox=\"0 0 210000 297000\""), std::string::npos);
}

}  // namespace
}  // namespace kavrelin::render
