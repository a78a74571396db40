#include "platform/render/render_cairo.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/font_service.h"
#include "platform/render/handles.h"
#include "platform/render/text_metrics.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

constexpr double kMicrometresPerInch = 25400.0;
constexpr double kUnderlineOffsetPerEm = 0.11;
constexpr double kUnderlineThicknessPerEm = 0.065;

void SetColor(cairo_t* cairo, const Color& color) {
  cairo_set_source_rgb(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
}

// Text of one face, size and colour on a page, drawn with one call.
struct GlyphGroup {
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;  // one character, one glyph
  std::string text;
};

using GroupKey = std::tuple<int, int, std::uint8_t, std::uint8_t, std::uint8_t>;

// The font service's faces as cairo draws them: FreeType faces of the same
// files, made once per process.
class CairoFaces {
 public:
  static CairoFaces& Instance() {
    static CairoFaces faces;
    return faces;
  }
  CairoFaces(const CairoFaces&) = delete;
  CairoFaces& operator=(const CairoFaces&) = delete;

  cairo_font_face_t* Face(int face_index) {
    const auto index = static_cast<std::size_t>(face_index);
    if (index >= faces_.size()) faces_.resize(index + 1);
    if (!faces_[index]) faces_[index] = Load(FontService::Instance().Face(face_index).path);
    return faces_[index].get();
  }

 private:
  CairoFaces() {
    if (FT_Init_FreeType(&library_) != 0)
      throw std::runtime_error("PNG: the font library cannot be started");
  }
  ~CairoFaces() {
    faces_.clear();  // each frees its FreeType face
    FT_Done_FreeType(library_);
  }

  CairoFontFaceOwner Load(const std::string& path) {
    FT_Face ft_face = nullptr;
    if (FT_New_Face(library_, path.c_str(), 0, &ft_face) != 0)
      throw std::runtime_error("PNG: the font file " + path + " cannot be read");
    CairoFontFaceOwner face(cairo_ft_font_face_create_for_ft_face(ft_face, 0));
    static const cairo_user_data_key_t kFreeTypeFace{};
    if (cairo_font_face_set_user_data(face.get(), &kFreeTypeFace, ft_face, [](void* owned) {
          FT_Done_Face(static_cast<FT_Face>(owned));
        }) != CAIRO_STATUS_SUCCESS) {
      FT_Done_Face(ft_face);
      throw std::runtime_error("PNG: the font file " + path + " cannot be used");
    }
    return face;
  }

  FT_Library library_ = nullptr;
  std::vector<CairoFontFaceOwner> faces_;
};

// What pango once set for measuring and drawing: no hinting, so glyphs sit
// where layout measured them.
CairoFontOptionsOwner NewFontOptions() {
  CairoFontOptionsOwner options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  return options;
}

// Draws pages on a cairo context whose user unit is one micrometre. Text
// goes out as positioned glyphs, grouped per face, size and colour, so a
// page of many runs costs a few drawing calls; PDF keeps the characters of
// every glyph, so the text can be searched and copied.
class PagePainter {
 public:
  void Paint(cairo_t* cairo, const Page& page) {
    for (const RectShape& rect : page.rects) PaintRect(cairo, rect);
    for (const LineShape& line : page.lines) PaintLine(cairo, line);
    cairo_save(cairo);
    cairo_scale(cairo, kMicrometresPerPoint, kMicrometresPerPoint);
    SetFontOptions(cairo);
    std::map<GroupKey, GlyphGroup> groups;
    for (const TextRun& run : page.texts) CollectText(cairo, run, groups);
    for (auto& [key, group] : groups) {
      cairo_set_font_face(cairo, CairoFaces::Instance().Face(std::get<0>(key)));
      cairo_set_font_size(cairo, std::get<1>(key) / 10.0);
      cairo_set_source_rgb(cairo, std::get<2>(key) / 255.0, std::get<3>(key) / 255.0,
                           std::get<4>(key) / 255.0);
      cairo_show_text_glyphs(cairo, group.text.c_str(), static_cast<int>(group.text.size()),
                             group.glyphs.data(), static_cast<int>(group.glyphs.size()),
                             group.clusters.data(), static_cast<int>(group.clusters.size()),
                             static_cast<cairo_text_cluster_flags_t>(0));
    }
    cairo_restore(cairo);
  }

 private:
  static void SetFontOptions(cairo_t* cairo) {
    cairo_set_font_options(cairo, NewFontOptions().get());
  }

  static void PaintRect(cairo_t* cairo, const RectShape& rect) {
    cairo_rectangle(cairo, rect.left_um, rect.top_um, rect.width_um, rect.height_um);
    if (rect.filled) {
      SetColor(cairo, rect.fill_color);
      cairo_fill_preserve(cairo);
    }
    if (rect.pen_width_um > 0) {
      SetColor(cairo, rect.pen_color);
      cairo_set_line_width(cairo, rect.pen_width_um);
      cairo_stroke(cairo);
    } else {
      cairo_new_path(cairo);
    }
  }

  static void PaintLine(cairo_t* cairo, const LineShape& line) {
    cairo_move_to(cairo, line.x1_um, line.y1_um);
    cairo_line_to(cairo, line.x2_um, line.y2_um);
    SetColor(cairo, line.color);
    cairo_set_line_width(cairo, line.width_um);
    cairo_stroke(cairo);
  }

  // Adds a run's glyphs to their groups; coordinates in points.
  void CollectText(cairo_t* cairo, const TextRun& run, std::map<GroupKey, GlyphGroup>& groups) {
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
    if (run.font.underline) PaintUnderline(cairo, x_pt, y_pt, width_pt, run.font);
    offset = 0;
    while (offset < run.text.size()) {
      const std::size_t start = offset;
      const GlyphInfo& glyph = fonts_.Glyph(font, sys::NextCodePoint(run.text, offset));
      if (glyph.face_index >= 0) {
        GlyphGroup& group =
            groups[GroupKey{glyph.face_index, run.font.size_tenths_pt, run.font.color.red,
                            run.font.color.green, run.font.color.blue}];
        group.glyphs.push_back({glyph.index, x_pt, y_pt});
        group.clusters.push_back({static_cast<int>(offset - start), 1});
        group.text.append(run.text, start, offset - start);
      }
      x_pt += glyph.advance_pt;
    }
  }

  // In points, below the baseline.
  static void PaintUnderline(cairo_t* cairo, double x_pt, double baseline_pt, double width_pt,
                             const Font& font) {
    const double size_pt = font.size_tenths_pt / 10.0;
    cairo_rectangle(cairo, x_pt, baseline_pt + size_pt * kUnderlineOffsetPerEm, width_pt,
                    size_pt * kUnderlineThicknessPerEm);
    SetColor(cairo, font.color);
    cairo_fill(cairo);
  }

  FontService& fonts_ = FontService::Instance();
};

void Check(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("Cannot write the file " + path + ": " +
                             cairo_status_to_string(status));
}

}  // namespace

void WritePng(const Page& page, const std::string& path, int dpi) {
  const double scale = dpi / kMicrometresPerInch;
  const int width = static_cast<int>(std::lround(page.width_um * scale));
  const int height = static_cast<int>(std::lround(page.height_um * scale));
  const CairoSurfaceOwner surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  {
    const CairoOwner cairo(cairo_create(surface.get()));
    cairo_set_source_rgb(cairo.get(), 1, 1, 1);
    cairo_paint(cairo.get());
    cairo_scale(cairo.get(), scale, scale);
    PagePainter painter;
    painter.Paint(cairo.get(), page);
  }
  Check(cairo_surface_write_to_png(surface.get(), path.c_str()), path);
}

}  // namespace kavrelin::render
