// The PNG module (Linux): draws a page given as placed shapes and glyphs
// (png_page.h) with cairo, over FreeType faces of the font files named, and
// writes it as a PNG. Loaded by the library only when a PNG is written.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/handles.h"
#include "platform/render/png_page.h"

namespace kavrelin::render {
namespace {

constexpr double kMicrometresPerInch = 25400.0;
// About 352.78; PaintText uses it to nest point coordinates inside the page's micrometre scale.
constexpr double kMicrometresPerPoint = kMicrometresPerInch / 72.0;

void SetColor(cairo_t* cairo, const KvPngColor& color) {
  cairo_set_source_rgb(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
}

// The font files as cairo draws them: FreeType faces, made once per
// process and file.
class CairoFaces {
 public:
  // Built on the first call, so a page without glyph groups never starts FreeType. If the
  // constructor throws, the next call tries again.
  static CairoFaces& Instance() {
    static CairoFaces faces;
    return faces;
  }
  CairoFaces(const CairoFaces&) = delete;
  CairoFaces& operator=(const CairoFaces&) = delete;

  // The pointer is borrowed: the map keeps ownership. When Load throws, an empty entry stays
  // behind and the next request for that path loads again.
  cairo_font_face_t* Face(const std::string& path) {
    CairoFontFaceOwner& face = faces_[path];
    if (!face) face = Load(path);
    return face.get();
  }

 private:
  CairoFaces() {
    if (FT_Init_FreeType(&library_) != 0)
      throw std::runtime_error("PNG: the font library cannot be started");
  }
  ~CairoFaces() {
    // Cleared by hand because the member would otherwise be destroyed after this body, once
    // FT_Done_FreeType has already freed the library's remaining faces.
    faces_.clear();  // each frees its FreeType face
    FT_Done_FreeType(library_);
  }

  CairoFontFaceOwner Load(const std::string& path) {
    FT_Face ft_face = nullptr;
    if (FT_New_Face(library_, path.c_str(), 0, &ft_face) != 0)
      throw std::runtime_error("PNG: the font file " + path + " cannot be read");
    // cairo does not take ownership of the FreeType face, so it is attached below as user data and
    // released with the cairo face.
    CairoFontFaceOwner face(cairo_ft_font_face_create_for_ft_face(ft_face, 0));
    // cairo identifies user data by the key's address, not its content, hence a static.
    static const cairo_user_data_key_t kFreeTypeFace{};
    if (cairo_font_face_set_user_data(face.get(), &kFreeTypeFace, ft_face, [](void* owned) {
          FT_Done_Face(static_cast<FT_Face>(owned));
        }) != CAIRO_STATUS_SUCCESS) {
      // The callback was not attached, so nothing else would free the face.
      FT_Done_Face(ft_face);
      throw std::runtime_error("PNG: the font file " + path + " cannot be used");
    }
    return face;
  }

  FT_Library library_ = nullptr;
  std::map<std::string, CairoFontFaceOwner> faces_;
};

// No hinting, so glyphs sit where layout measured them.
CairoFontOptionsOwner NewFontOptions() {
  CairoFontOptionsOwner options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  // Grey smoothing, as subpixel smoothing would leave coloured fringes in the image.
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  return options;
}

void PaintRect(cairo_t* cairo, const KvPngRect& rect) {
  cairo_rectangle(cairo, rect.left_um, rect.top_um, rect.width_um, rect.height_um);
  if (rect.filled != 0) {
    SetColor(cairo, rect.fill);
    // Keeps the path for the outline, which is drawn second so that the fill does not cover its
    // inner half.
    cairo_fill_preserve(cairo);
  }
  if (rect.pen_width_um > 0) {
    SetColor(cairo, rect.pen);
    cairo_set_line_width(cairo, rect.pen_width_um);
    cairo_stroke(cairo);
  } else {
    // Without a stroke to consume it, the path would be joined to the next shape's.
    cairo_new_path(cairo);
  }
}

void PaintImage(cairo_t* cairo, const KvPngImage& image) {
  // Also keeps the divisions for the scale below from dividing by zero. A picture that fails this
  // still gets its border.
  if (image.pixels != nullptr && image.width_px > 0 && image.height_px > 0 && image.width_um > 0 &&
      image.height_um > 0) {
    // cairo reads the pixels only; it wants a mutable pointer all the same.
    const CairoSurfaceOwner picture(cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(image.pixels), CAIRO_FORMAT_ARGB32, image.width_px,
        image.height_px, image.width_px * 4));
    // Confines the clip, the shift and the pixel scale to this picture; the restore also drops the
    // context's use of the surface before its owner releases it.
    cairo_save(cairo);
    cairo_rectangle(cairo, image.frame_left_um, image.frame_top_um, image.frame_width_um,
                    image.frame_height_um);
    cairo_clip(cairo);
    cairo_translate(cairo, image.left_um, image.top_um);
    // One unit becomes one source pixel: a box 50000 wide holding 200 pixels gives 250 micrometres
    // a pixel.
    cairo_scale(cairo, image.width_um / image.width_px, image.height_um / image.height_px);
    cairo_set_source_surface(cairo, picture.get(), 0, 0);
    // The filter belongs to the pattern the previous call created, so it cannot be set earlier.
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_paint(cairo);
    cairo_restore(cairo);
  }
  // Drawn after the restore, since the clip would cut off the outer half of the border.
  if (image.pen_width_um > 0) {
    cairo_rectangle(cairo, image.frame_left_um, image.frame_top_um, image.frame_width_um,
                    image.frame_height_um);
    SetColor(cairo, image.pen);
    cairo_set_line_width(cairo, image.pen_width_um);
    cairo_stroke(cairo);
  }
}

void PaintLine(cairo_t* cairo, const KvPngLine& line) {
  cairo_move_to(cairo, line.x1_um, line.y1_um);
  cairo_line_to(cairo, line.x2_um, line.y2_um);
  SetColor(cairo, line.color);
  cairo_set_line_width(cairo, line.width_um);
  cairo_stroke(cairo);
}

// Text goes out as positioned glyphs, a group per face, size and colour, so
// a page of many runs costs a few drawing calls; coordinates in points.
void PaintText(cairo_t* cairo, const KvPngPage& page) {
  cairo_save(cairo);
  // Multiplies the scale Write has set: at 96 dpi a point becomes 96 / 72 pixels, so 12 points
  // cover 16.
  cairo_scale(cairo, kMicrometresPerPoint, kMicrometresPerPoint);
  // cairo copies the options, so the temporary may go at the end of the statement.
  cairo_set_font_options(cairo, NewFontOptions().get());
  // Underlines come first, so glyph descenders are drawn over them.
  for (std::size_t index = 0; index < page.bar_count; ++index) {
    const KvPngBar& bar = page.bars[index];
    cairo_rectangle(cairo, bar.x_pt, bar.y_pt, bar.width_pt, bar.height_pt);
    SetColor(cairo, bar.color);
    cairo_fill(cairo);
  }
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  for (std::size_t index = 0; index < page.group_count; ++index) {
    const KvPngGroup& group = page.groups[index];
    glyphs.clear();
    clusters.clear();
    for (std::size_t at = 0; at < group.glyph_count; ++at) {
      const KvPngGlyph& glyph = group.glyphs[at];
      glyphs.push_back({glyph.index, glyph.x_pt, glyph.y_pt});
      // One cluster per glyph, so a two-byte character such as "é" gives {2, 1}. The byte counts
      // must add up to the group's text_size, or cairo rejects the call.
      clusters.push_back({glyph.text_bytes, 1});
    }
    cairo_set_font_face(cairo, CairoFaces::Instance().Face(group.face_path));
    cairo_set_font_size(cairo, group.size_pt);
    SetColor(cairo, group.color);
    // Flags of zero mean the clusters run in the same order as the glyphs.
    cairo_show_text_glyphs(cairo, group.text, static_cast<int>(group.text_size), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(),
                           static_cast<int>(clusters.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
  }
  cairo_restore(cairo);
}

void Check(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("Cannot write the file " + path + ": " +
                             cairo_status_to_string(status));
}

void Write(const KvPngPage& page, const std::string& path) {
  // Pixels per micrometre: at 96 dpi a page of 210000 by 297000 becomes 794 by 1123 pixels.
  const double scale = page.dpi / kMicrometresPerInch;
  const int width = static_cast<int>(std::lround(page.width_um * scale));
  const int height = static_cast<int>(std::lround(page.height_um * scale));
  const CairoSurfaceOwner surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  {
    const CairoOwner cairo(cairo_create(surface.get()));
    // A new image surface starts zeroed, which is black in this format.
    cairo_set_source_rgb(cairo.get(), 1, 1, 1);
    cairo_paint(cairo.get());
    // From here on coordinates and line widths are in micrometres, as the Paint functions expect.
    cairo_scale(cairo.get(), scale, scale);
    // Later kinds cover earlier ones: rectangles, pictures, lines, then text.
    for (std::size_t index = 0; index < page.rect_count; ++index)
      PaintRect(cairo.get(), page.rects[index]);
    for (std::size_t index = 0; index < page.image_count; ++index)
      PaintImage(cairo.get(), page.images[index]);
    for (std::size_t index = 0; index < page.line_count; ++index)
      PaintLine(cairo.get(), page.lines[index]);
    PaintText(cairo.get(), page);
  }
  // A surface that could not be created carries its error status, which the write returns, so that
  // failure is reported here too.
  Check(cairo_surface_write_to_png(surface.get(), path.c_str()), path);
}

}  // namespace
}  // namespace kavrelin::render

// The module's entry point (png_page.h): no exception crosses it.
extern "C" __attribute__((visibility("default"))) int kavrelin_png_write_2(const KvPngPage* page,
                                                                           const char* path,
                                                                           char* error,
                                                                           std::size_t error_size) {
  try {
    kavrelin::render::Write(*page, path);
    return 0;
  } catch (const std::exception& failure) {
    // With a size of zero, error_size - 1 would wrap round to a huge count.
    if (error_size > 0) {
      std::strncpy(error, failure.what(), error_size - 1);
      // strncpy leaves no terminator when the message fills the space: a 1024-byte buffer holds
      // 1023 bytes of it.
      error[error_size - 1] = '\0';
    }
    return 1;
  }
}
