// The PNG writer on Linux: places a page's text with the font service's
// glyphs, as the PDF writer does, and hands the page to the PNG module
// (png_page.h), loaded by its soname the first time a PNG is written, so a
// process that writes none never loads cairo.
#include <dlfcn.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/font_service.h"
#include "platform/render/image.h"
#include "platform/render/png_file.h"
#include "platform/render/png_page.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

KvPngColor ColorOf(const Color& color) { return {color.red, color.green, color.blue}; }

// The module's entry point, looked up once. The name carries no folder:
// the dynamic linker finds the module through the calling object's
// run path (beside the library once installed) or the system's folders.
KvPngWrite PngModule() {
  static KvPngWrite write = nullptr;
  if (write) return write;
  void* module = dlopen(KAVRELIN_PNG_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* reason = dlerror();
    throw std::runtime_error(std::string("PNG: the PNG writer ") + KAVRELIN_PNG_MODULE +
                             " cannot be loaded: " + (reason ? reason : "unknown reason"));
  }
  // Kept loaded for the life of the process, as its fonts are.
  write = reinterpret_cast<KvPngWrite>(dlsym(module, kKvPngWriteSymbol));
  if (!write)
    throw std::runtime_error(std::string("PNG: ") + KAVRELIN_PNG_MODULE + " has no " +
                             kKvPngWriteSymbol);
  return write;
}

using GroupKey = std::tuple<int, int, std::uint8_t, std::uint8_t, std::uint8_t>;

struct Group {
  std::vector<KvPngGlyph> glyphs;
  std::string text;
};

// The page's shapes and placed glyphs, owning what KvPngPage points to.
class PlacedPage {
 public:
  explicit PlacedPage(const Page& page) {
    for (const RectShape& rect : page.rects)
      rects_.push_back({static_cast<double>(rect.left_um), static_cast<double>(rect.top_um),
                        static_cast<double>(rect.width_um), static_cast<double>(rect.height_um),
                        static_cast<double>(rect.pen_width_um), ColorOf(rect.pen_color),
                        ColorOf(rect.fill_color), rect.filled ? 1 : 0});
    for (const ImageShape& image : page.images) images_.push_back(ImageOf(image));
    for (const LineShape& line : page.lines)
      lines_.push_back({static_cast<double>(line.x1_um), static_cast<double>(line.y1_um),
                        static_cast<double>(line.x2_um), static_cast<double>(line.y2_um),
                        static_cast<double>(line.width_um), ColorOf(line.color)});
    for (const TextRun& run : page.texts) Place(run);
    for (const auto& [key, group] : groups_) {
      out_groups_.push_back({fonts_.Face(std::get<0>(key)).path.c_str(),
                             std::get<1>(key) / 10.0,
                             {std::get<2>(key), std::get<3>(key), std::get<4>(key)},
                             group.glyphs.data(),
                             group.glyphs.size(),
                             group.text.data(),
                             group.text.size()});
    }
    page_ = {static_cast<double>(page.width_um),
             static_cast<double>(page.height_um),
             0,
             rects_.data(),
             rects_.size(),
             images_.data(),
             images_.size(),
             lines_.data(),
             lines_.size(),
             bars_.data(),
             bars_.size(),
             out_groups_.data(),
             out_groups_.size()};
  }

  const KvPngPage& At(int dpi) {
    page_.dpi = dpi;
    return page_;
  }

 private:
  // A picture with its pixels in the module's form, converted once per page.
  KvPngImage ImageOf(const ImageShape& shape) {
    const std::uint32_t* pixels = nullptr;
    if (shape.image) {
      std::vector<std::uint32_t>& converted = pixels_[shape.image.get()];
      if (converted.empty()) converted = PremultipliedArgb(*shape.image);
      pixels = converted.data();
    }
    return {static_cast<double>(shape.frame_left_um),
            static_cast<double>(shape.frame_top_um),
            static_cast<double>(shape.frame_width_um),
            static_cast<double>(shape.frame_height_um),
            static_cast<double>(shape.left_um),
            static_cast<double>(shape.top_um),
            static_cast<double>(shape.width_um),
            static_cast<double>(shape.height_um),
            reinterpret_cast<const unsigned char*>(pixels),
            shape.image ? shape.image->width_px : 0,
            shape.image ? shape.image->height_px : 0,
            static_cast<double>(shape.pen_width_um),
            ColorOf(shape.pen_color)};
  }

  // A run's glyphs into their groups, its underline into the bars; in points.
  void Place(const TextRun& run) {
    if (run.text.empty()) return;
    FontService::FontEntry& font = fonts_.ForFont(run.font);
    double width_pt = 0;
    std::size_t offset = 0;
    while (offset < run.text.size())
      width_pt += fonts_.Glyph(font, sys::NextCodePoint(run.text, offset)).advance_pt;
    const double box_left_pt = run.left_um / kMicrometresPerPoint;
    const double box_width_pt = run.width_um / kMicrometresPerPoint;
    double x_pt = box_left_pt;
    if (run.alignment == Alignment::Right) x_pt = box_left_pt + box_width_pt - width_pt;
    if (run.alignment == Alignment::Center) x_pt = box_left_pt + (box_width_pt - width_pt) / 2;
    const double y_pt = (run.top_um + run.baseline_um) / kMicrometresPerPoint;
    if (run.font.underline) {
      const double size_pt = run.font.size_tenths_pt / 10.0;
      bars_.push_back({x_pt, y_pt + size_pt * kUnderlineOffsetPerEm, width_pt,
                       size_pt * kUnderlineThicknessPerEm, ColorOf(run.font.color)});
    }
    offset = 0;
    while (offset < run.text.size()) {
      const std::size_t start = offset;
      const GlyphInfo& glyph = fonts_.Glyph(font, sys::NextCodePoint(run.text, offset));
      if (glyph.face_index >= 0) {
        Group& group =
            groups_[GroupKey{glyph.face_index, run.font.size_tenths_pt, run.font.color.red,
                             run.font.color.green, run.font.color.blue}];
        group.glyphs.push_back({glyph.index, x_pt, y_pt, static_cast<int>(offset - start)});
        group.text.append(run.text, start, offset - start);
      }
      x_pt += glyph.advance_pt;
    }
  }

  FontService& fonts_ = FontService::Instance();
  std::vector<KvPngRect> rects_;
  std::vector<KvPngImage> images_;
  std::map<const Image*, std::vector<std::uint32_t>> pixels_;
  std::vector<KvPngLine> lines_;
  std::vector<KvPngBar> bars_;
  std::map<GroupKey, Group> groups_;
  std::vector<KvPngGroup> out_groups_;
  KvPngPage page_{};
};

}  // namespace

void WritePng(const Page& page, const std::string& path, int dpi) {
  const KvPngWrite write = PngModule();
  PlacedPage placed(page);
  char error[1024] = {};
  if (write(&placed.At(dpi), path.c_str(), error, sizeof error) != 0)
    throw std::runtime_error(error);
}

}  // namespace kavrelin::render
