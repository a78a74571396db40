// The same template wraps the same way in both builds: a page of memos in
// each shipped family and style, laid out with the platform's real metrics
// (the font service on Linux, GDI under Wine), must give exactly the text
// of one golden file, line break for line break. The Linux build rewrites the
// goldens with KAVRELIN_UPDATE_GOLDEN=1; the Windows build only compares. The
// same document then gives the same PDF in both builds, object for object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/render/document_writer.h"
#include "platform/render/render_text.h"
#include "platform/report/report.h"
#include "tests/platform/report/in_memory_data_view_fake.h"
#include "tests/support/pdf_dump.h"
#include "tests/support/test_files.h"

namespace kavrelin::engine {
namespace {

using testing::InMemoryDataViewFake;

// Memos of 100 mm, one under the other, in DejaVu Sans, its bold and
// italic, and DejaVu Serif: Turkish text with many break opportunities near
// the edge.
const char* const kWrapping = R"({"kavrelin_template": 1, "name": "Satır Kırma",
  "page": {"paper": "A5", "width_um": 148000, "height_um": 210000,
           "margins_um": {"left": 10000, "top": 10000, "right": 10000, "bottom": 10000}},
  "detail": {"height_um": 5000, "components": [
    {"kind": "memo", "text": "{Pip_Rapor.METIN}", "width_um": 100000, "height_um": 4000,
     "word_wrap": true, "auto_height": true},
    {"kind": "memo", "text": "{Pip_Rapor.METIN}", "top_um": 40000, "width_um": 100000,
     "height_um": 4000, "word_wrap": true, "auto_height": true,
     "font": {"family": "DejaVu Serif", "size_pt": 9}},
    {"kind": "memo", "text": "{Pip_Rapor.METIN}", "top_um": 80000, "width_um": 100000,
     "height_um": 4000, "word_wrap": true, "auto_height": true, "font": {"bold": true, "size_pt": 11}},
    {"kind": "memo", "text": "{Pip_Rapor.METIN}", "top_um": 125000, "width_um": 100000,
     "height_um": 4000, "word_wrap": true, "auto_height": true, "font": {"italic": true}}]}})";

const char* const kText =
    "Sayın Işıl Çağlayan, İzmir şubemize olan 1.250,50 TL aidat borcunuzu en geç ay sonuna "
    "kadar ödemenizi rica ederiz. Ödeme; Ziraat Bankası, İş Bankası veya Halkbank şubelerinden "
    "yapılabilir. Ğ Ü Ş İ Ö Ç ğ ü ş ı ö ç harfleri, \"tırnak\" içinde (parantez) ve - tire - ile "
    "birlikte satır sonuna yakın düşer: aaaa bbbbbb ccccccccc dddd eeeeeeeeeee ffff ggggggggggg.";

using kavrelin::testing::ReadFileOrEmpty;

render::Document WrappedDocument() {
  InMemoryDataViewFake rows({{"METIN"}}, {{kText}});
  DBPipeline pipeline("Pip_Rapor", &rows);
  Report report;
  report.AddPipeline(&pipeline);
  report.MainPipeline = &pipeline;
  report.LoadFromBytes(kWrapping);
  return report.Generate();
}

bool MayUpdateGolden() {
  return KAVRELIN_MAY_UPDATE_GOLDEN && std::getenv("KAVRELIN_UPDATE_GOLDEN") != nullptr;
}

TEST(LineBreakGoldenTest, TheSameTemplateWrapsTheSameWayInBothBuilds) {
  const std::string text = render::RenderText(WrappedDocument());
  const std::string golden = std::string(KAVRELIN_GOLDEN_DIR) + "/line_breaks.txt";
  if (MayUpdateGolden()) render::WriteTextFile(text, golden);
  EXPECT_EQ(text, ReadFileOrEmpty(golden));
}

// The same subsets of the same font files, the same glyph ids at the same
// positions, the same dates (SOURCE_DATE_EPOCH, set here): the Windows
// build writes the PDF the Linux build does. The golden is the PDF as text,
// its streams inflated (pdf_dump.h), so a difference shows as the lines of
// the objects, page operators or font bytes that changed; the PDF stays in
// the test's folder.
TEST(LineBreakGoldenTest, TheSameDocumentGivesTheSamePdfInBothBuilds) {
  static char epoch[] = "SOURCE_DATE_EPOCH=1766534400";
  ASSERT_EQ(putenv(epoch), 0);
  render::WriteDocument(WrappedDocument(), "line_breaks.pdf");
  const std::string readable = kavrelin::testing::ReadablePdf(ReadFileOrEmpty("line_breaks.pdf"));
  const std::string golden = std::string(KAVRELIN_GOLDEN_DIR) + "/line_breaks.pdf.txt";
  if (MayUpdateGolden()) render::WriteTextFile(readable, golden);
  const std::string change = kavrelin::testing::DifferingLines(ReadFileOrEmpty(golden), readable);
  EXPECT_TRUE(change.empty()) << change;
}

}  // namespace
}  // namespace kavrelin::engine
