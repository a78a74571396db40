// Images and barcodes through the whole path: a template with every fit
// mode, a field image over rows, and barcodes, laid out and written as a
// PDF, read back by poppler (pdfimages: each picture once, its size and
// kind; pdftoppm: the page's pixels in each box) and scanned by zbarimg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/document_writer.h"
#include "platform/render/render_text.h"
#include "platform/render/text_grid.h"
#include "platform/report/report.h"
#include "platform/sys/base64.h"
#include "tests/platform/report/in_memory_data_view_fake.h"
#include "tests/support/png_difference.h"
#include "tests/support/test_files.h"

namespace kavrelin::engine {
namespace {

using testing::InMemoryDataViewFake;

std::string ImageFile(const std::string& name) {
  return kavrelin::testing::ReadFileOrEmpty(std::string(KAVRELIN_TEST_IMAGE_DIR) + "/" + name);
}

std::string Picture(const char* fit, int left_mm, const std::string& file) {
  return R"({"kind": "image", "fit": ")" + std::string(fit) + R"(", "left_um": )" +
         std::to_string(left_mm * 1000) + R"(, "width_um": 40000, "height_um": 40000, "data": ")" +
         sys::EncodeBase64(file) + R"("})";
}

// Ten-millimetre margins; the title holds the fit modes (quadrants.png:
// 40 x 20 px at 200 dpi, a clear bottom right quarter) and a JPEG, each in
// a 40 x 40 mm box; each detail row a member's logo; the summary the codes.
std::string CertificateTemplate() {
  const std::string quadrants = ImageFile("quadrants.png");
  return R"({"kavrelin_template": 1, "name": "Belge",
    "page": {"margins_um": {"left": 10000, "top": 10000, "right": 10000, "bottom": 10000}},
    "title": {"height_um": 45000, "components": [)" +
         Picture("stretch", 0, quadrants) + "," + Picture("keep", 45000 / 1000, quadrants) + "," +
         Picture("original", 90, quadrants) + "," + Picture("keep", 135, ImageFile("photo.jpg")) +
         R"(]},
    "detail": {"height_um": 20000, "components": [
      {"kind": "field_image", "pipeline": "Pip_Rapor", "field": "LOGO", "fit": "stretch",
       "width_um": 30000, "height_um": 15000, "pen_width_um": 500, "pen_color": "#000000"},
      {"kind": "field", "pipeline": "Pip_Rapor", "field": "UNVAN", "left_um": 40000,
       "width_um": 80000, "height_um": 5000}]},
    "summary": {"height_um": 100000, "components": [
      {"kind": "barcode", "symbology": "qr", "qr_level": "Q",
       "text": "https://dogrula.example/belge/{Pip_Rapor.BELGENO}",
       "width_um": 40000, "height_um": 40000},
      {"kind": "barcode", "symbology": "code128", "pipeline": "Pip_Rapor", "field": "BELGENO",
       "left_um": 50000, "width_um": 70000, "height_um": 20000},
      {"kind": "barcode", "symbology": "ean13", "text": "869000000001",
       "left_um": 50000, "top_um": 50000, "width_um": 50000, "height_um": 25000}]}
  })";
}

struct ImageOutputFixture : ::testing::Test {
  InMemoryDataViewFake rows{{{"UNVAN"}, {"LOGO", ValueKind::Blob}, {"BELGENO"}}, {}};
  DBPipeline main{"Pip_Rapor", &rows};
  Report report;
  kavrelin::testing::TestFolder folder{KAVRELIN_TEST_OUTPUT_DIR};

  void SetUp() override {
    report.MainPipeline = &main;
    report.AddPipeline(&main);
    const std::string grey = ImageFile("grey.png");
    // The same logo on two rows, a damaged one, and none.
    rows.SetRows({{"Birinci", grey, "2026/1187"},
                  {"İkinci", ImageFile("damaged.png"), "2026/1187"},
                  {"Üçüncü", grey, "2026/1187"},
                  {"Dördüncü", "", "2026/1187"}});
    report.LoadFromBytes(CertificateTemplate());
  }
};

// A pixel of a rendered A4 page, at a point in millimetres.
kavrelin::testing::PngPixels::Rgb PixelAtMm(const kavrelin::testing::PngPixels& page, double x_mm,
                                            double y_mm) {
  const double mm_per_pixel = 210.0 / page.width;  // an A4 page
  return page.At(static_cast<int>(x_mm / mm_per_pixel), static_cast<int>(y_mm / mm_per_pixel));
}

bool Red(kavrelin::testing::PngPixels::Rgb pixel) {
  return pixel.red > 180 && pixel.green < 60 && pixel.blue < 60;
}
bool Blue(kavrelin::testing::PngPixels::Rgb pixel) {
  return pixel.blue > 180 && pixel.red < 60 && pixel.green < 60;
}
bool White(kavrelin::testing::PngPixels::Rgb pixel) {
  return pixel.red > 240 && pixel.green > 240 && pixel.blue > 240;
}

void ExpectPicturesInTheirBoxes(const kavrelin::testing::PngPixels& page);

TEST_F(ImageOutputFixture, PdfHoldsEachPictureOnceAndDrawsItInItsBoxByItsFit) {
  ::testing::internal::CaptureStderr();
  const render::Document document = report.Generate();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("template.detail.components[0] (Pip_Rapor.LOGO): the image cannot be "
                     "shown: the PNG data is damaged"),
            std::string::npos)
      << log;
  const std::string pdf = (folder / "belge.pdf").string();
  render::WriteDocument(document, pdf);

  // pdfimages lists each use (page num type width height color comp bpc
  // enc interp object ...): the quadrants three times, always one object
  // (with its alpha as a soft mask), the JPEG as it was, the logo of two
  // rows one object.
  std::istringstream list(
      kavrelin::testing::CommandOutput("pdfimages -list '" + pdf + "' | tail -n +3"));
  std::vector<std::string> uses, objects;
  for (std::string line; std::getline(list, line);) {
    std::istringstream words(line);
    std::string page, number, type, width, height, color, components, bits, encoding, interpolate,
        object;
    words >> page >> number >> type >> width >> height >> color >> components >> bits >> encoding >>
        interpolate >> object;
    const std::string use = type + " " + width + "x" + height + " " + color + " " + encoding;
    uses.push_back(use);
    const std::string numbered = object + ": " + use;
    if (std::find(objects.begin(), objects.end(), numbered) == objects.end())
      objects.push_back(numbered);
  }
  EXPECT_EQ(uses.size(), 9u);
  ASSERT_EQ(objects.size(), 4u) << ::testing::PrintToString(uses);
  const char* const kinds[] = {"image 40x20 rgb image", "smask 40x20 gray image",
                               "image 30x60 rgb jpeg", "image 16x16 rgb image"};
  for (std::size_t index = 0; index < objects.size(); ++index)
    EXPECT_NE(objects[index].find(kinds[index]), std::string::npos) << objects[index];

  kavrelin::testing::CommandOutput("pdftoppm -r 100 -f 1 -l 1 -png '" + pdf + "' '" +
                                   (folder / "page").string() + "'");
  ExpectPicturesInTheirBoxes(kavrelin::testing::ReadPngPixels((folder / "page-1.png").string()));

  // The text writer has a placeholder where each picture's box starts (one
  // cell is 2 mm): the four of the title, 45 mm apart, and one before each
  // row's name, the damaged row's too.
  const std::string text = render::RenderText(document);
  EXPECT_EQ(text.substr(0, text.find("Birinci")),
            "[image]                [image]               [image]                [image]\n"
            "[image]             ")
      << text;
  EXPECT_NE(text.find("\n[image]             İkinci\n"), std::string::npos) << text;
}

// The PNG writer draws the same pictures in the same boxes.
TEST_F(ImageOutputFixture, PngDrawsEachPictureInItsBoxByItsFit) {
  ::testing::internal::CaptureStderr();
  const render::Document document = report.Generate();
  ::testing::internal::GetCapturedStderr();
  render::WriteDocument(document, (folder / "belge.png").string());
  ExpectPicturesInTheirBoxes(kavrelin::testing::ReadPngPixels((folder / "belge.png").string()));
}

void ExpectPicturesInTheirBoxes(const kavrelin::testing::PngPixels& page) {
  ASSERT_GT(page.width, 0);
  // Stretch: the 40 x 40 mm box at (10, 10) mm is the picture, its clear
  // quarter showing the page.
  EXPECT_TRUE(Red(PixelAtMm(page, 15, 15)));
  EXPECT_TRUE(Blue(PixelAtMm(page, 45, 15)));
  EXPECT_TRUE(Red(PixelAtMm(page, 15, 45)));
  EXPECT_TRUE(White(PixelAtMm(page, 45, 45)));
  // Keep: 40 x 20 mm, centred in its box at (55, 10): from 20 to 40 mm down.
  EXPECT_TRUE(White(PixelAtMm(page, 60, 15)));
  EXPECT_TRUE(Red(PixelAtMm(page, 60, 22)));
  EXPECT_TRUE(Blue(PixelAtMm(page, 90, 22)));
  EXPECT_TRUE(White(PixelAtMm(page, 60, 45)));
  // Original: 5.08 x 2.54 mm at the box's corner (100, 10).
  EXPECT_TRUE(Red(PixelAtMm(page, 101, 11)));
  EXPECT_TRUE(Blue(PixelAtMm(page, 104.5, 10.5)));
  EXPECT_TRUE(White(PixelAtMm(page, 107, 11)));
  EXPECT_TRUE(White(PixelAtMm(page, 101, 14)));
  // The JPEG (30 x 60 px) kept: 20 x 40 mm centred at (145, 10), green
  // above yellow.
  const auto green = PixelAtMm(page, 165, 20);
  EXPECT_TRUE(green.green > 120 && green.red < 60) << green.red << " " << green.green;
  EXPECT_TRUE(White(PixelAtMm(page, 150, 30)));
  // A row's logo: the grey ramp stretched to 30 x 15 mm, dark at the left.
  EXPECT_LT(PixelAtMm(page, 11, 62).green, 40);
  EXPECT_GT(PixelAtMm(page, 38, 62).green, 200);
  // The damaged row's box is empty inside its border.
  EXPECT_TRUE(White(PixelAtMm(page, 25, 82)));
  EXPECT_FALSE(White(PixelAtMm(page, 10.1, 82))) << "the border";
}

TEST_F(ImageOutputFixture, BarcodesScanAsTheirValues) {
  const std::string pdf = (folder / "belge.pdf").string();
  render::WriteDocument(report.Generate(), pdf);
  kavrelin::testing::CommandOutput("pdftoppm -r 200 -png '" + pdf + "' '" +
                                   (folder / "page").string() + "'");
  std::string scanned;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    if (entry.path().extension() == ".png")
      scanned +=
          kavrelin::testing::CommandOutput("zbarimg -q '" + entry.path().string() + "' 2>&1");
  EXPECT_NE(scanned.find("QR-Code:https://dogrula.example/belge/2026/1187"), std::string::npos)
      << scanned;
  EXPECT_NE(scanned.find("CODE-128:2026/1187"), std::string::npos) << scanned;
  EXPECT_NE(scanned.find("EAN-13:8690000000012"), std::string::npos) << scanned;
}

}  // namespace
}  // namespace kavrelin::engine

namespace kavrelin::engine {
namespace {

// The store's shared pictures as the data module would give them, counting
// what the engine asks.
class CountingImageSource final : public ImageSource {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, int> asked;
  std::optional<std::string> StoredImage(const std::string& key) override {
    ++asked[key];
    const auto found = files.find(key);
    return found == files.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

std::string Keyed(const std::string& key, int left_mm) {
  return R"({"kind": "image", "key": ")" + key + R"(", "left_um": )" +
         std::to_string(left_mm * 1000) +
         R"(, "width_um": 20000, "height_um": 20000, "pen_width_um": 500})";
}

// The chamber's logo named by key in the title (twice) and on every row;
// a key the store does not hold and a stored file that is no picture.
TEST(StoredPictureTest, EachKeyIsReadOncePerReportAndWrittenOnceAMissingOneLeavesItsBoxEmpty) {
  kavrelin::testing::TestFolder folder{KAVRELIN_TEST_OUTPUT_DIR};
  InMemoryDataViewFake rows{{{"UNVAN"}}, {{"Birinci"}, {"İkinci"}, {"Üçüncü"}}};
  DBPipeline main{"Pip_Rapor", &rows};
  CountingImageSource store;
  store.files = {{"ODA_LOGO", ImageFile("quadrants.png")}, {"BOZUK", ImageFile("damaged.png")}};
  Report report;
  report.MainPipeline = &main;
  report.AddPipeline(&main);
  report.Images = &store;
  report.LoadFromBytes(R"({"kavrelin_template": 1, "title": {"height_um": 25000, "components": [)" +
                       Keyed("ODA_LOGO", 0) + "," + Keyed("ODA_LOGO", 30) + "," + Keyed("YOK", 60) +
                       "," + Keyed("BOZUK", 90) +
                       R"(]}, "detail": {"height_um": 25000, "components": [)" +
                       Keyed("ODA_LOGO", 0) + "]}}");

  ::testing::internal::CaptureStderr();
  const render::Document document = report.Generate();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(store.asked, (std::map<std::string, int>{{"BOZUK", 1}, {"ODA_LOGO", 1}, {"YOK", 1}}));
  EXPECT_NE(log.find("template.title.components[2] (key YOK): the store holds no picture of this "
                     "key; the box stays empty"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("template.title.components[3] (key BOZUK): the stored picture cannot be "
                     "shown: the PNG data is damaged"),
            std::string::npos)
      << log;
  const std::string pdf = (folder / "belge.pdf").string();
  render::WriteDocument(document, pdf);
  // Five uses of one picture and its soft mask: two objects.
  const std::string list =
      kavrelin::testing::CommandOutput("pdfimages -list '" + pdf + "' | tail -n +3");
  std::istringstream lines(list);
  std::vector<std::string> objects;
  int uses = 0;
  for (std::string line; std::getline(lines, line); ++uses) {
    std::istringstream words(line);
    std::string skip, type, object;
    words >> skip >> skip >> type;
    for (int column = 0; column < 8; ++column) words >> object;
    if (std::find(objects.begin(), objects.end(), type + " " + object) == objects.end())
      objects.push_back(type + " " + object);
  }
  EXPECT_EQ(uses, 10) << list;
  EXPECT_EQ(objects.size(), 2u) << list;
  // The missing and the damaged pictures' boxes: border drawn, empty inside.
  kavrelin::testing::CommandOutput("pdftoppm -r 100 -f 1 -l 1 -png '" + pdf + "' '" +
                                   (folder / "page").string() + "'");
  const kavrelin::testing::PngPixels page =
      kavrelin::testing::ReadPngPixels((folder / "page-1.png").string());
  for (const double left_mm : {60.0, 90.0}) {
    EXPECT_TRUE(White(PixelAtMm(page, 6.35 + left_mm + 10, 6.35 + 10))) << left_mm;
    EXPECT_FALSE(White(PixelAtMm(page, 6.35 + left_mm + 0.1, 6.35 + 10))) << left_mm;
  }
  EXPECT_TRUE(Red(PixelAtMm(page, 6.35 + 2, 6.35 + 8))) << "the logo, kept in its box";

  // The next report reads them again: a picture changed in the store shows.
  report.Generate();
  EXPECT_EQ(store.asked["ODA_LOGO"], 2);
}

}  // namespace
}  // namespace kavrelin::engine
