// The GDI renderer drawing into a memory bitmap: shapes and text land where
// their micrometres say, at the target's resolution and zoom.
#include "platform/render/render_gdi.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/render/image.h"
#include "platform/render/shipped_fonts.h"
#include "tests/support/test_files.h"

namespace kavrelin::render {
namespace {

// A white 32-bit bitmap the renderer draws into; pixels read back as RGB.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Dc() const { return dc_; }
  bool IsDark(int x, int y) const {
    GdiFlush();
    const auto* pixel = static_cast<const std::uint8_t*>(bits_) +
                        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x)) *
                            4;
    return pixel[0] < 128 && pixel[1] < 128 && pixel[2] < 128;
  }
  // Darkness summed over [left, right) x [top, bottom), 255 for a black pixel.
  int InkIn(int left, int top, int right, int bottom) const {
    GdiFlush();
    int ink = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const auto* pixel = static_cast<const std::uint8_t*>(bits_) +
                            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                             static_cast<std::size_t>(x)) *
                                4;
        ink += 255 - pixel[1];
      }
    }
    return ink;
  }
  // The pixel's red, green and blue.
  struct Rgb {
    int red, green, blue;
  };
  Rgb At(int x, int y) const {
    GdiFlush();
    const auto* pixel = static_cast<const std::uint8_t*>(bits_) +
                        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x)) *
                            4;
    return {pixel[2], pixel[1], pixel[0]};
  }
  // Dark pixels in [left, right) x [top, bottom).
  int DarkIn(int left, int top, int right, int bottom) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += IsDark(x, y) ? 1 : 0;
    }
    return count;
  }

 private:
  int width_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// 254 pixels per inch: 10 pixels per millimetre, so 1000 um is 10 px.
constexpr int kDpi = 254;

TEST(RenderGdiTest, FilledRectangleLandsAtItsMicrometresTimesZoom) {
  struct Case {
    int zoom_percent;
    int origin;
  };
  for (const Case& c : {Case{100, 0}, Case{200, 0}, Case{50, 20}}) {
    Canvas canvas(400, 400);
    Page page;
    page.rects.push_back({5000, 5000, 10000, 5000, 0, {}, true, {0, 0, 0}});  // 5 mm in, 10 x 5 mm
    GdiTarget target{c.origin, c.origin, kDpi, kDpi, c.zoom_percent};
    DrawPageGdi(canvas.Dc(), page, target);
    auto px = [&](int mm) { return c.origin + mm * 10 * c.zoom_percent / 100; };
    EXPECT_TRUE(canvas.IsDark(px(5) + 1, px(5) + 1)) << c.zoom_percent;
    EXPECT_TRUE(canvas.IsDark(px(15) - 2, px(10) - 2)) << c.zoom_percent;
    EXPECT_FALSE(canvas.IsDark(px(15) + 2, px(7))) << c.zoom_percent;
    EXPECT_FALSE(canvas.IsDark(px(5) - 2, px(7))) << c.zoom_percent;
    EXPECT_FALSE(canvas.IsDark(px(10), px(10) + 2)) << c.zoom_percent;
  }
}

TEST(RenderGdiTest, TextAndLinesDrawInsideTheirBoxesOnly) {
  Canvas canvas(600, 300);
  Page page;
  TextRun run;
  run.left_um = 2000;
  run.top_um = 2000;
  run.width_um = 40000;
  run.height_um = 6000;
  run.baseline_um = 4500;
  run.font.size_tenths_pt = 120;
  run.text = "Örnek Şirket";
  page.texts.push_back(run);
  page.lines.push_back({2000, 15000, 42000, 15000, 300, {}});
  DrawPageGdi(canvas.Dc(), page, GdiTarget{0, 0, kDpi, kDpi, 100});
  EXPECT_GT(canvas.DarkIn(20, 20, 420, 80), 50) << "the text is drawn in its box";
  EXPECT_EQ(canvas.DarkIn(0, 90, 600, 140), 0) << "nothing between the text and the line";
  EXPECT_GT(canvas.DarkIn(20, 148, 420, 153), 300) << "the line, 40 mm long";
  EXPECT_EQ(canvas.DarkIn(440, 0, 600, 300), 0) << "nothing right of the boxes";
}

// The build puts the twelve DejaVu files beside this program, as it does
// beside Kavrelin.dll; the first use adds them for the process, once.
TEST(RenderGdiTest, TheShippedFontsBesideTheModuleAreLoadedOnce) {
  EXPECT_EQ(EnsureShippedFonts(), 12);
  EXPECT_EQ(EnsureShippedFonts(), 12) << "the same answer, nothing added twice";
}

// The first row with at least a quarter pixel's worth of ink, or -1.
int TopOfInk(const Canvas& canvas, int width, int height) {
  constexpr int kQuarterOfAPixel = 64;
  for (int y = 0; y < height; ++y) {
    if (canvas.InkIn(0, y, width, y + 1) >= kQuarterOfAPixel) return y;
  }
  return -1;
}

// The dot of İ lies above the capital's stem; at small pixel sizes hinting
// used to sink it into the stem, so that İ drew as I (seen at 100% zoom in
// the preview). At every zoom step of the preview, for body and heading
// sizes, regular and bold, İ has ink above where I's stem begins.
TEST(RenderGdiTest, TheDotOfCapitalIIsDrawnAtEveryZoom) {
  constexpr int kSize = 200;
  for (int zoom : {25, 50, 75, 100, 125, 150, 200, 300, 400}) {
    for (int tenths : {80, 90, 100, 120, 140}) {
      // Below 4 pixels to the em a letter is a smudge, dot or no dot.
      if (tenths * 96 * zoom / 100 / 720 < 4) continue;
      for (bool bold : {false, true}) {
        auto draw = [&](const char* letter, Canvas& canvas) {
          Page page;
          TextRun run;
          run.left_um = 1000;
          run.top_um = 3000;
          run.width_um = 20000;
          run.height_um = 6000;
          run.baseline_um = 5000;
          run.font.size_tenths_pt = tenths;
          run.font.bold = bold;
          run.text = letter;
          page.texts.push_back(run);
          DrawPageGdi(canvas.Dc(), page, GdiTarget{0, 0, 96, 96, zoom});
        };
        Canvas plain(kSize, kSize);
        Canvas dotted(kSize, kSize);
        draw("I", plain);
        draw("İ", dotted);
        const int stem_top = TopOfInk(plain, kSize, kSize);
        if (stem_top <= 0) {
          ADD_FAILURE() << "no I drawn at " << zoom << "%, " << tenths / 10.0 << " pt";
          continue;
        }
        EXPECT_GT(dotted.InkIn(0, 0, kSize, stem_top), plain.InkIn(0, 0, kSize, stem_top) + 10)
            << "no dot at " << zoom << "%, " << tenths / 10.0 << " pt" << (bold ? " bold" : "");
      }
    }
  }
}

// quadrants.png (40 x 20 px: red left, blue right, its bottom right
// quarter clear) stretched into a 40 x 40 mm box at 96 dpi, 100 %: about
// 151 pixels a side from (37, 37); the clear quarter shows what is below
// (white); the border is drawn round the frame. An empty picture leaves
// only the border.
TEST(RenderGdiTest, PicturesFillTheirBoxWithTheirAlphaAndABorder) {
  const auto quadrants = DecodeImage(
      testing::ReadFileOrEmpty(std::string(KAVRELIN_TEST_IMAGE_DIR) + "/quadrants.png"));
  Page page;
  ImageShape shape;
  shape.frame_left_um = shape.left_um = 10000;
  shape.frame_top_um = shape.top_um = 10000;
  shape.frame_width_um = shape.width_um = 40000;
  shape.frame_height_um = shape.height_um = 40000;
  shape.image = quadrants;
  shape.pen_width_um = 500;
  page.images.push_back(shape);
  ImageShape empty = shape;
  empty.frame_left_um = empty.left_um = 60000;
  empty.image = nullptr;
  page.images.push_back(empty);
  Canvas canvas(400, 250);
  DrawPageGdi(canvas.Dc(), page, GdiTarget{});
  const auto red = canvas.At(60, 60);
  EXPECT_TRUE(red.red > 180 && red.green < 60 && red.blue < 60) << red.red << " " << red.blue;
  const auto blue = canvas.At(170, 60);
  EXPECT_TRUE(blue.blue > 180 && blue.red < 60) << blue.red << " " << blue.blue;
  const auto clear = canvas.At(170, 170);
  EXPECT_TRUE(clear.red > 240 && clear.green > 240 && clear.blue > 240) << clear.red;
  EXPECT_TRUE(canvas.IsDark(37, 100)) << "the border";
  EXPECT_EQ(canvas.DarkIn(232, 45, 376, 180), 0) << "the empty frame's inside";
  EXPECT_TRUE(canvas.IsDark(226, 100)) << "the empty frame's border";
}

}  // namespace
}  // namespace kavrelin::render
