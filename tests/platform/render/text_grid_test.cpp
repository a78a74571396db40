// The text grid that the terminal preview and .txt files show: columns by x
// position, rows by baseline, nothing overwritten, and a column pushed right
// by a long text on one row moved on every row.
#include "platform/render/text_grid.h"

#include <gtest/gtest.h>

#include "platform/render/render_text.h"

namespace kavrelin::render {
namespace {

// Takes millimetres. Every cell has its baseline 4 mm below its top, so cells with the same top_mm
// share a row.
TextRun Cell(int left_mm, int top_mm, const char* text, Alignment alignment = Alignment::Left,
             int width_mm = 30) {
  TextRun run;
  run.left_um = left_mm * 1000;
  run.top_um = top_mm * 1000;
  run.width_um = width_mm * 1000;
  run.height_um = 5000;
  run.baseline_um = 4000;
  run.alignment = alignment;
  run.text = text;
  return run;
}

TEST(TextGridTest, TableColumnsStayColumns) {
  Page page;
  // Out of order on purpose: rows come by baseline, cells by x.
  page.texts = {
      Cell(60, 30, "Ankara"),
      Cell(20, 30, "Işıl Çağlayan"),
      Cell(100, 30, "1.250,50", Alignment::Right),
      Cell(20, 20, "Ad Soyad"),
      Cell(60, 20, "Şube"),
      Cell(100, 20, "Aidat", Alignment::Right),
      Cell(20, 40, "Ömer Şahin ve Ortakları Ltd. Şti."),  // longer than its column
      Cell(60, 40, "Iğdır"),
      Cell(100, 40, "75,00", Alignment::Right),
      Cell(20, 50, "Toplam", Alignment::Center, 110),
  };
  const TextGrid grid = LayOutTextGrid(page);
  const std::string expected =
      "Ad Soyad                          Şube            Aidat\n"
      "Işıl Çağlayan                     Ankara       1.250,50\n"
      "Ömer Şahin ve Ortakları Ltd. Şti. Iğdır           75,00\n"
      "                         Toplam\n";
  EXPECT_EQ(GridText(grid), expected);
  EXPECT_EQ(grid.places[0].row, 1u);
  EXPECT_EQ(grid.places[7].column, 34u) << "pushed one blank past the long name";
  EXPECT_EQ(grid.places[0].column, 34u) << "and its column with it, on every row";
  Document document;
  document.pages = {page, page};
  EXPECT_EQ(RenderText(document), expected + "\f\n" + expected);
}

TEST(TextGridTest, EmptyPageAndRunsLeftOfTheMargin) {
  EXPECT_EQ(GridText(LayOutTextGrid(Page{})), "");
  Page page;
  // Columns count from -10 mm: "içeri" starts at 16 / 2 = 8 and ends before 13. "üst üste" would
  // start at 9, inside it, and moves to 14.
  page.texts = {Cell(-10, 10, "kenar"), Cell(6, 10, "içeri"), Cell(8, 10, "üst üste")};
  EXPECT_EQ(GridText(LayOutTextGrid(page)), "kenar   içeri üst üste\n")
      << "the leftmost run starts the grid; a run never overwrites another";
}

}  // namespace
}  // namespace kavrelin::render
