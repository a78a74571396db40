// Golden pages of whole reports: a template over in-memory data, laid out
// with the real metrics and drawn by the real renderers, compared with the
// pages kept in tests/platform/render/golden (text exactly, PNG within a
// small tolerance). KAVRELIN_UPDATE_GOLDEN=1 rewrites them.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/render/document_writer.h"
#include "platform/render/render_cairo.h"
#include "platform/render/render_text.h"
#include "platform/report/report.h"
#include "tests/platform/report/in_memory_data_view_fake.h"

namespace kavrelin::engine {
namespace {

using testing::InMemoryDataViewFake;

const std::string kGoldenDir = KAVRELIN_GOLDEN_DIR;
const std::string kOutputDir = KAVRELIN_TEST_OUTPUT_DIR;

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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Share of pixels whose channels differ by more than a small amount.
double DifferingShare(const std::string& actual_path, const std::string& golden_path) {
  constexpr int kChannelTolerance = 48;
  cairo_surface_t* actual = cairo_image_surface_create_from_png(actual_path.c_str());
  cairo_surface_t* golden = cairo_image_surface_create_from_png(golden_path.c_str());
  double share = 1;
  const int width = cairo_image_surface_get_width(actual);
  const int height = cairo_image_surface_get_height(actual);
  if (cairo_surface_status(golden) == CAIRO_STATUS_SUCCESS &&
      width == cairo_image_surface_get_width(golden) &&
      height == cairo_image_surface_get_height(golden)) {
    const int stride = cairo_image_surface_get_stride(actual);
    const unsigned char* a = cairo_image_surface_get_data(actual);
    const unsigned char* b = cairo_image_surface_get_data(golden);
    long differing = 0;
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        const std::size_t at = static_cast<std::size_t>(row * stride + column * 4);
        for (std::size_t channel = 0; channel < 3; ++channel)
          if (std::abs(a[at + channel] - b[at + channel]) > kChannelTolerance) {
            ++differing;
            break;
          }
      }
    share = static_cast<double>(differing) / (static_cast<double>(width) * height);
  }
  cairo_surface_destroy(actual);
  cairo_surface_destroy(golden);
  return share;
}

TEST(LayoutGoldenTest, LetterPagesMatchTheirGoldens) {
  InMemoryDataViewFake members({{"AD"}, {"IL"}, {"BORC", ValueKind::Number}}, {});
  std::vector<std::vector<std::string>> rows;
  const char* const kNames[] = {"Işıl Çağlayan", "Ömer Şahin", "Gülşen Öztürk", "İlker Ünal"};
  const char* const kCities[] = {"İzmir", "Iğdır", "Muğla", "Çanakkale"};
  for (int index = 0; index < 40; ++index)
    rows.push_back(
        {kNames[index % 4], kCities[index % 4], std::to_string(1250 + index * 75) + ".5"});
  members.SetRows(rows);
  DBPipeline pipeline("Pip_Rapor", &members);
  Report report;
  report.AddPipeline(&pipeline);
  report.MainPipeline = &pipeline;
  report.FixedPrintTime = std::tm{};
  report.FixedPrintTime->tm_year = 126;
  report.FixedPrintTime->tm_mon = 4;
  report.FixedPrintTime->tm_mday = 19;
  report.LoadFromBytes(kLetter);
  const render::Document document = report.Generate();
  ASSERT_EQ(document.pages.size(), 3u);

  const bool update = std::getenv("KAVRELIN_UPDATE_GOLDEN") != nullptr;
  const std::string text = render::RenderText(document);
  if (update) render::WriteTextFile(text, kGoldenDir + "/letter.txt");
  EXPECT_EQ(text, ReadFile(kGoldenDir + "/letter.txt"));
  for (std::size_t index : {std::size_t{0}, std::size_t{2}}) {
    const std::string name = "letter-page" + std::to_string(index + 1) + ".png";
    render::WritePng(document.pages[index], kOutputDir + "/" + name, render::kDefaultPngDpi);
    if (update) render::WriteTextFile(ReadFile(kOutputDir + "/" + name), kGoldenDir + "/" + name);
    EXPECT_LE(DifferingShare(kOutputDir + "/" + name, kGoldenDir + "/" + name), 0.005) << name;
  }
}

}  // namespace
}  // namespace kavrelin::engine
