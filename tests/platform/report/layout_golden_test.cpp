// Golden pages of whole reports: a template over in-memory data, laid out
// with the real metrics and drawn by the real renderers, compared with the
// pages kept in tests/platform/render/golden (text exactly, PNG within a
// small tolerance). KAVRELIN_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/render/document_writer.h"
#include "platform/render/png_file.h"
#include "platform/render/render_text.h"
#include "platform/report/report.h"
#include "tests/platform/report/in_memory_data_view_fake.h"
#include "tests/support/png_difference.h"
#include "tests/support/test_files.h"

namespace kavrelin::engine {
namespace {

using testing::InMemoryDataViewFake;

// Both paths are macros that the build must define. Goldens are read from the first; freshly drawn
// pages go to the second, so an ordinary run leaves the goldens untouched.
const std::string kGoldenDir = KAVRELIN_GOLDEN_DIR;
const std::string kOutputDir = KAVRELIN_TEST_OUTPUT_DIR;

// The usable width is 148000 - 2 * 12000 = 124000, the width given to the full-width parts. The
// header label is centred in its 11000 box: 2500 above, 6000 of text, 2500 below. The detail memo
// has automatic height, so a long sentence makes its band taller than the 9000 given.
const char* const kLetter = R"({"kavrelin_template": 1, "name": "Aidat Mektubu",
  "page": {"paper": "A5", "width_um": 148000, "height_um": 210000,
           "margins_um": {"left": 12000, "top": 12000, "right": 12000, "bottom": 12000}},
  "page_header": {"height_um": 14000, "components": [
    {"kind": "rectangle", "width_um": 124000, "height_um": 11000, "pen_width_um": 300, "pen_color": "#1F3A93",
     "filled": true, "fill_color": "#E6ECFA"},
    {"kind": "label", "text": "İZMİR TİCARET ODASI", "top_um": 2500, "width_um": 124000, "height_um": 6000,
     "alignment": "center", "font": {"size_pt": 13, "bold": true, "color": "#1F3A93"}}]},
  "title": {"height_um": 10000, "components": [
    {"kind": "variable", "variable": "print_date", "width_um": 124000, "height_um": 5000, "alignment": "right"}]},
  "detail": {"height_um": 9000, "components": [
    {"kind": "memo", "text": "Sayın {Pip_Rapor.AD}, {Pip_Rapor.IL} şubemize olan {Pip_Rapor.BORC} TL aidat borcunuzu en geç ay sonuna kadar ödemenizi rica ederiz.",
     "width_um": 124000, "height_um": 5000, "word_wrap": true, "auto_height": true},
    {"kind": "line", "top_um": 8000, "width_um": 124000, "pen_width_um": 100, "pen_color": "#999999"}]},
  "summary": {"height_um": 8000, "components": [
    {"kind": "label", "text": "Saygılarımızla,", "top_um": 2000, "width_um": 60000, "height_um": 5000,
     "font": {"italic": true, "underline": true}}]},
  "page_footer": {"height_um": 6000, "components": [
    {"kind": "variable", "variable": "page_n_of_m", "display_format": "Sayfa ", "width_um": 124000,
     "height_um": 5000, "alignment": "center", "font": {"size_pt": 8}}]}})";

// A member list grouped by province: each member's own telephones (a linked
// sub-report), the group's count and exact sum of dues in its footer, the
// group header reprinted on each page, and groups kept together.
const char* const kMemberList = R"({"kavrelin_template": 1, "name": "Üye Listesi",
  "page": {"paper": "A5", "width_um": 148000, "height_um": 210000,
           "margins_um": {"left": 12000, "top": 12000, "right": 12000, "bottom": 12000}},
  "page_header": {"height_um": 9000, "components": [
    {"kind": "label", "text": "ÜYE LİSTESİ", "width_um": 124000, "height_um": 6000,
     "font": {"size_pt": 12, "bold": true, "color": "#1F3A93"}},
    {"kind": "line", "top_um": 7500, "width_um": 124000, "pen_width_um": 300, "pen_color": "#1F3A93"}]},
  "groups": [{"field": "IL", "reprint_header": true, "keep_together": true,
    "header": {"height_um": 8000, "components": [
      {"kind": "rectangle", "width_um": 124000, "height_um": 7000, "pen_width_um": 0, "filled": true,
       "fill_color": "#E6ECFA"},
      {"kind": "field", "pipeline": "Pip_Rapor", "field": "IL", "left_um": 2000, "top_um": 1000,
       "width_um": 80000, "height_um": 5000, "font": {"bold": true}}]},
    "footer": {"height_um": 9000, "components": [
      {"kind": "line", "top_um": 500, "left_um": 74000, "width_um": 50000, "pen_width_um": 200},
      {"kind": "memo", "text": "{Pip_Rapor.IL} toplamı", "top_um": 1500, "width_um": 50000, "height_um": 5000,
       "font": {"italic": true}},
      {"kind": "aggregate", "function": "count", "pipeline": "Pip_Rapor", "top_um": 1500,
       "left_um": 50000, "width_um": 20000, "height_um": 5000, "alignment": "right"},
      {"kind": "aggregate", "function": "sum", "pipeline": "Pip_Rapor", "field": "AIDAT",
       "display_format": "#.##0,00", "top_um": 1500, "left_um": 84000, "width_um": 40000,
       "height_um": 5000, "alignment": "right", "font": {"bold": true}}]}}],
  "detail": {"height_um": 6000, "components": [
    {"kind": "field", "pipeline": "Pip_Rapor", "field": "UNVAN", "width_um": 84000, "height_um": 5000},
    {"kind": "field", "pipeline": "Pip_Rapor", "field": "AIDAT", "display_format": "#.##0,00",
     "left_um": 84000, "width_um": 40000, "height_um": 5000, "alignment": "right"},
    {"kind": "subreport", "pipeline": "telefonlar", "left_um": 6000, "top_um": 6000,
     "links": [{"master": "KURUMNO", "detail": "KURUMNO"}],
     "detail": {"height_um": 4500, "components": [
       {"kind": "field", "pipeline": "telefonlar", "field": "NUMARA", "width_um": 60000,
        "height_um": 4500, "font": {"size_pt": 8, "color": "#555555"}}]}}]},
  "summary": {"height_um": 8000, "components": [
    {"kind": "label", "text": "Genel toplam", "top_um": 2000, "width_um": 60000, "height_um": 5000,
     "font": {"bold": true}},
    {"kind": "aggregate", "function": "sum", "pipeline": "Pip_Rapor", "field": "AIDAT",
     "display_format": "#.##0,00", "top_um": 2000, "left_um": 84000, "width_um": 40000,
     "height_um": 5000, "alignment": "right", "font": {"bold": true}}]},
  "page_footer": {"height_um": 6000, "components": [
    {"kind": "variable", "variable": "page_n_of_m", "display_format": "Sayfa ", "width_um": 124000,
     "height_um": 5000, "alignment": "right", "font": {"size_pt": 8}}]}})";

using kavrelin::testing::ReadFileOrEmpty;

// Share of pixels whose channels differ by more than a small amount.
double DifferingShare(const std::string& actual_path, const std::string& golden_path) {
  // This decides whether a pixel counts as different at all; the 0.005 in the tests decides how
  // many may. On a page of a million pixels, up to 5000 could exceed the tolerance before a test
  // fails.
  constexpr int kChannelTolerance = 48;
  return kavrelin::testing::ComparePngFiles(actual_path, golden_path, kChannelTolerance).Share();
}

// Covers a form letter repeated for many people, with wrapped memos, drawn shapes and letters
// outside ASCII.
TEST(LayoutGoldenTest, LetterPagesMatchTheirGoldens) {
  InMemoryDataViewFake members({{"AD"}, {"IL"}, {"BORC", ValueKind::Number}}, {});
  std::vector<std::vector<std::string>> rows;
  const char* const kNames[] = {"Işıl Çağlayan", "Ömer Şahin", "Gülşen Öztürk", "İlker Ünal"};
  const char* const kCities[] = {"İzmir", "Iğdır", "Muğla", "Çanakkale"};
  // Names and cities repeat every four rows with the same index, so each name keeps its city. The
  // debt grows by 75 a row, from "1250.5" at index 0 to "4175.5" at index 39.
  for (int index = 0; index < 40; ++index)
    rows.push_back(
        {kNames[index % 4], kCities[index % 4], std::to_string(1250 + index * 75) + ".5"});
  members.SetRows(rows);
  DBPipeline pipeline("Pip_Rapor", &members);
  Report report;
  report.AddPipeline(&pipeline);
  report.MainPipeline = &pipeline;
  // The title prints the date, so it is fixed at 19 May 2026 (126 years after 1900, month 4
  // counted from 0). With the current date the pages would stop matching their goldens the next
  // day.
  report.FixedPrintTime = std::tm{};
  report.FixedPrintTime->tm_year = 126;
  report.FixedPrintTime->tm_mon = 4;
  report.FixedPrintTime->tm_mday = 19;
  report.LoadFromBytes(kLetter);
  const render::Document document = report.Generate();
  // Must stop the test on failure, because the loop below indexes page 2 directly.
  ASSERT_EQ(document.pages.size(), 3u);

  // Only the variable's presence is tested, so setting it to 0 also rewrites the goldens.
  const bool update = std::getenv("KAVRELIN_UPDATE_GOLDEN") != nullptr;
  const std::string text = render::RenderText(document);
  // Writing comes before the comparison, so in an update run the text is compared with what was
  // just written.
  if (update) render::WriteTextFile(text, kGoldenDir + "/letter.txt");
  EXPECT_EQ(text, ReadFileOrEmpty(kGoldenDir + "/letter.txt"));
  // Draws only the first page, which has the title, and the last, which has the summary; the text
  // golden covers all three. The explicit std::size_t values give the list the type that indexes
  // pages.
  for (std::size_t index : {std::size_t{0}, std::size_t{2}}) {
    const std::string name = "letter-page" + std::to_string(index + 1) + ".png";
    render::WritePng(document.pages[index], kOutputDir + "/" + name, render::kDefaultPngDpi);
    // Copies the finished PNG byte for byte instead of drawing it again, so the new golden is the
    // very file compared below.
    if (update)
      render::WriteTextFile(ReadFileOrEmpty(kOutputDir + "/" + name), kGoldenDir + "/" + name);
    EXPECT_LE(DifferingShare(kOutputDir + "/" + name, kGoldenDir + "/" + name), 0.005) << name;
  }
}

// Covers groups, linked sub-reports and totals together. The template prints no date, so unlike
// the letter test this one sets no print time.
TEST(LayoutGoldenTest, MemberListPagesMatchTheirGoldens) {
  InMemoryDataViewFake members(
      {{"KURUMNO", ValueKind::Number}, {"IL"}, {"UNVAN"}, {"AIDAT", ValueKind::Number}}, {});
  InMemoryDataViewFake phones({{"KURUMNO", ValueKind::Number}, {"NUMARA"}}, {});
  const char* const kProvinces[] = {"Ankara", "İzmir", "Muğla", "Çanakkale"};
  // Runs parallel to kProvinces and gives 36 members, 1001 to 1036. Ankara's 22 have 23 phones
  // between them and need 8 + 22 * 6 + 23 * 4.5 + 9 = 252.5 mm. The body has 210 - 24 - 9 - 6 =
  // 171 mm, so that group must break despite keep_together and its header is reprinted. İzmir,
  // with three members, fits on a page.
  const int kMembersIn[] = {22, 3, 9, 2};
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<std::string>> numbers;
  // Counts on across provinces, so each member number is unique and can serve as the link key.
  int member = 1001;
  for (int province = 0; province < 4; ++province)
    for (int index = 0; index < kMembersIn[province]; ++index, ++member) {
      // Dues are derived from the member number and so are the same on each run: 1001 is divisible
      // by 7 and gives 1000.15, while 1002 gives 1125.25. The varying cents make the group and
      // grand totals depend on exact addition.
      rows.push_back(
          {std::to_string(member), kProvinces[province],
           "Üye " + std::to_string(member) + " Ticaret A.Ş.",
           std::to_string(1000 + member % 7 * 125) + "." + std::to_string(member % 10) + "5"});
      // The remainder by 3 gives each member none, one or two phones. Member 1001 gets "0232 401
      // 10" and "0232 401 11", 1002 gets none and 1003 gets one, so empty linked lists appear
      // among filled ones.
      for (int phone = 0; phone < member % 3; ++phone)
        numbers.push_back({std::to_string(member), "0232 " + std::to_string(400 + member % 100) +
                                                       " " + std::to_string(10 + phone)});
    }
  members.SetRows(rows);
  phones.SetRows(numbers);
  DBPipeline pipeline("Pip_Rapor", &members);
  DBPipeline phone_pipeline("telefonlar", &phones);
  Report report;
  report.AddPipeline(&pipeline);
  report.AddPipeline(&phone_pipeline);
  report.MainPipeline = &pipeline;
  report.LoadFromBytes(kMemberList);
  const render::Document document = report.Generate();

  const bool update = std::getenv("KAVRELIN_UPDATE_GOLDEN") != nullptr;
  // The text golden also guards the number of pages, which this test does not assert separately.
  const std::string text = render::RenderText(document);
  if (update) render::WriteTextFile(text, kGoldenDir + "/member-list.txt");
  EXPECT_EQ(text, ReadFileOrEmpty(kGoldenDir + "/member-list.txt"));
  // Draws every page, unlike the letter test, so each break, reprinted header and group footer is
  // compared as an image too.
  for (std::size_t index = 0; index < document.pages.size(); ++index) {
    const std::string name = "member-list-page" + std::to_string(index + 1) + ".png";
    render::WritePng(document.pages[index], kOutputDir + "/" + name, render::kDefaultPngDpi);
    if (update)
      render::WriteTextFile(ReadFileOrEmpty(kOutputDir + "/" + name), kGoldenDir + "/" + name);
    EXPECT_LE(DifferingShare(kOutputDir + "/" + name, kGoldenDir + "/" + name), 0.005) << name;
  }
}

}  // namespace
}  // namespace kavrelin::engine
