// The image decoders over small files that PIL wrote
// (tests/platform/render/images/make_images.py): sizes, resolutions, pixels
// and alpha as the files hold them, and damaged or foreign files refused
// with their reason. Runs in both builds, so both decode alike.
#include "platform/render/image.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_files.h"

namespace kavrelin::render {
namespace {

// Feeds whole files, read into strings, to DecodeImage and checks either the returned Image or the
// start of the ImageError message. Single pixels are picked out of the interleaved colour plane by
// a small helper, while opacity is checked in its own plane.
std::string ImageFile(const std::string& name) {
  return testing::ReadFileOrEmpty(std::string(KAVRELIN_TEST_IMAGE_DIR) + "/" + name);
}

struct Pixel {
  int red, green, blue;
};

// Rows lie top to bottom without padding, three bytes a pixel: in a 40 px wide image (39, 0)
// starts at byte 117. x and y must lie inside the image.
Pixel At(const Image& image, int x, int y) {
  const auto at = static_cast<std::size_t>((y * image.width_px + x) * 3);
  return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

TEST(ImageTest, PngAndJpegDecodeWithTheirSizeResolutionAndPixels) {
  const auto quadrants = DecodeImage(ImageFile("quadrants.png"));
  EXPECT_EQ(quadrants->format, ImageFormat::Png);
  EXPECT_EQ(quadrants->width_px, 40);
  EXPECT_EQ(quadrants->height_px, 20);
  EXPECT_NEAR(quadrants->dpi_x, 200, 0.01);
  EXPECT_EQ(quadrants->NaturalWidthUm(), 5080);  // 40 px at 200 dpi
  // One alpha byte per pixel, 40 * 20. Asserted, because the checks below index up to 19 * 40 + 39
  // = 799.
  ASSERT_EQ(quadrants->alpha.size(), 800u);
  EXPECT_EQ(At(*quadrants, 0, 0).red, 220);
  EXPECT_EQ(At(*quadrants, 39, 0).blue, 220);
  EXPECT_EQ(quadrants->alpha[0], 255);
  EXPECT_EQ(quadrants->alpha[19 * 40 + 39], 0);  // the clear quarter

  const auto grey = DecodeImage(ImageFile("grey.png"));
  EXPECT_EQ(grey->width_px, 16);
  // Zero means no resolution is known; the natural width then assumes 96 dpi: 16 / 96 * 25400 =
  // 4233.3, so 4233.
  EXPECT_EQ(grey->dpi_x, 0);
  EXPECT_EQ(grey->NaturalWidthUm(), 4233);  // 16 px at 96 dpi
  EXPECT_TRUE(grey->alpha.empty()) << "an opaque image has no alpha plane";
  EXPECT_EQ(At(*grey, 15, 3).green, 255);
  EXPECT_EQ(At(*grey, 0, 3).green, 0);

  const auto photo = DecodeImage(ImageFile("photo.jpg"));
  EXPECT_EQ(photo->format, ImageFormat::Jpeg);
  EXPECT_EQ(photo->width_px, 30);
  EXPECT_EQ(photo->height_px, 60);
  EXPECT_EQ(photo->jpeg_components, 3);
  EXPECT_NEAR(photo->dpi_y, 150, 0.01);
  EXPECT_EQ(photo->file, ImageFile("photo.jpg")) << "a JPEG keeps its bytes for the PDF";
  // JPEG is lossy, so colours are compared within 8 levels.
  EXPECT_NEAR(At(*photo, 15, 10).green, 160, 8);
  EXPECT_NEAR(At(*photo, 15, 50).red, 240, 8);
}

TEST(ImageTest, FilesThatAreNoImageOrAreDamagedAreRefusedWithTheirReason) {
  const std::string photo = ImageFile("photo.jpg");
  // The last four entries begin with a valid signature, so they must fail as damaged data, not as
  // an unknown format.
  const struct {
    const char* name;
    std::string file;
    const char* reason;
  } cases[] = {
      {"empty", "", "the image is empty"},
      {"text", "GIF89a not really", "not a PNG or JPEG image"},
      {"cut png", ImageFile("damaged.png"), "the PNG data is damaged"},
      {"cut jpeg", photo.substr(0, photo.size() / 2), "the JPEG data is damaged"},
      {"png signature only", "\x89PNG\r\n\x1a\n", "the PNG data is damaged"},
      {"jpeg marker only", "\xFF\xD8\xFF", "the JPEG data is damaged"},
  };
  for (const auto& entry : cases) {
    try {
      DecodeImage(entry.file);
      ADD_FAILURE() << entry.name << " was decoded";
    } catch (const ImageError& error) {
      // Only the start must match, which leaves room for detail after the reason.
      EXPECT_EQ(std::string(error.what()).rfind(entry.reason, 0), 0u)
          << entry.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace kavrelin::render
