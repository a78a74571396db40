#include "platform/render/render_cairo.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <map>
#include <stdexcept>
#include <tuple>

#include "platform/render/pango_fonts.h"
#include "platform/render/text_metrics.h"

namespace kavrelin::render {
namespace {

constexpr double kMicrometresPerInch = 25400.0;
constexpr double kPdfPointsPerMicrometre = 72.0 / kMicrometresPerInch;
constexpr double kUnderlineOffsetPerEm = 0.11;
constexpr double kUnderlineThicknessPerEm = 0.065;

void SetColor(cairo_t* cairo, const Color& color) {
  cairo_set_source_rgb(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0);
}

// Draws pages on a cairo context whose user unit is one micrometre.
class PagePainter {
 public:
  PagePainter() {
    font_map_ = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map_), 72.0);
    context_ = pango_font_map_create_context(font_map_);
    ApplyFontOptions(context_);
    layout_ = pango_layout_new(context_);
    plain_ = NewTextAttributes();
  }
  ~PagePainter() {
    for (auto& [key, description] : fonts_) pango_font_description_free(description);
    pango_attr_list_unref(plain_);
    g_object_unref(layout_);
    g_object_unref(context_);
    g_object_unref(font_map_);
  }
  PagePainter(const PagePainter&) = delete;
  PagePainter& operator=(const PagePainter&) = delete;

  void Paint(cairo_t* cairo, const Page& page) {
    pango_cairo_update_context(cairo, context_);
    pango_layout_context_changed(layout_);
    for (const RectShape& rect : page.rects) PaintRect(cairo, rect);
    for (const LineShape& line : page.lines) PaintLine(cairo, line);
    for (const TextRun& run : page.texts) PaintText(cairo, run);
  }

 private:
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

  void PaintText(cairo_t* cairo, const TextRun& run) {
    if (run.text.empty()) return;
    pango_layout_set_font_description(layout_, Description(run.font));
    pango_layout_set_attributes(layout_, plain_);
    pango_layout_set_text(layout_, run.text.c_str(), static_cast<int>(run.text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    const double width_um = logical.width / static_cast<double>(PANGO_SCALE) * kMicrometresPerPoint;
    double left_um = run.left_um;
    if (run.alignment == Alignment::Right) left_um = run.left_um + run.width_um - width_um;
    if (run.alignment == Alignment::Center) left_um = run.left_um + (run.width_um - width_um) / 2;
    const double layout_baseline_pt = pango_layout_get_baseline(layout_) / static_cast<double>(PANGO_SCALE);
    cairo_save(cairo);
    cairo_translate(cairo, left_um, run.top_um + run.baseline_um);
    cairo_scale(cairo, kMicrometresPerPoint, kMicrometresPerPoint);
    cairo_move_to(cairo, 0, -layout_baseline_pt);
    SetColor(cairo, run.font.color);
    pango_cairo_show_layout(cairo, layout_);
    if (run.font.underline) PaintUnderline(cairo, logical.width / static_cast<double>(PANGO_SCALE), run.font);
    cairo_restore(cairo);
  }

  // Drawn here rather than by pango, whose underline comes out misplaced
  // and far too thick on a scaled cairo context. In points, from the
  // baseline.
  static void PaintUnderline(cairo_t* cairo, double width_pt, const Font& font) {
    const double size_pt = font.size_tenths_pt / 10.0;
    const double thickness_pt = size_pt * kUnderlineThicknessPerEm;
    cairo_rectangle(cairo, 0, size_pt * kUnderlineOffsetPerEm, width_pt, thickness_pt);
    cairo_fill(cairo);
  }

  PangoFontDescription* Description(const Font& font) {
    const auto key = std::make_tuple(font.family, font.size_tenths_pt, font.bold, font.italic);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    return fonts_[key] = NewFontDescription(font);
  }

  PangoFontMap* font_map_ = nullptr;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
  PangoAttrList* plain_ = nullptr;
  std::map<std::tuple<std::string, int, bool, bool>, PangoFontDescription*> fonts_;
};

void Check(cairo_status_t status, const std::string& path) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("Cannot write the file " + path + ": " + cairo_status_to_string(status));
}

std::string PagePath(const std::string& path, std::size_t page_index) {
  if (page_index == 0) return path;
  const std::string stem = path.substr(0, path.size() - 4);  // drops ".png"
  return stem + "-" + std::to_string(page_index + 1) + ".png";
}

}  // namespace

void WritePdf(const Document& document, const std::string& path) {
  const Page first_page;
  const Page& size_page = document.pages.empty() ? first_page : document.pages.front();
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), size_page.width_um * kPdfPointsPerMicrometre,
                                                      size_page.height_um * kPdfPointsPerMicrometre);
  Check(cairo_surface_status(surface), path);
  if (!document.title.empty())
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, document.title.c_str());
  cairo_t* cairo = cairo_create(surface);
  PagePainter painter;
  for (const Page& page : document.pages) {
    cairo_pdf_surface_set_size(surface, page.width_um * kPdfPointsPerMicrometre, page.height_um * kPdfPointsPerMicrometre);
    cairo_save(cairo);
    cairo_scale(cairo, kPdfPointsPerMicrometre, kPdfPointsPerMicrometre);
    painter.Paint(cairo, page);
    cairo_restore(cairo);
    cairo_show_page(cairo);
  }
  cairo_destroy(cairo);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  Check(status, path);
}

void WritePng(const Page& page, const std::string& path, int dpi) {
  const double scale = dpi / kMicrometresPerInch;
  const int width = static_cast<int>(page.width_um * scale + 0.5);
  const int height = static_cast<int>(page.height_um * scale + 0.5);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cairo = cairo_create(surface);
  cairo_set_source_rgb(cairo, 1, 1, 1);
  cairo_paint(cairo);
  cairo_scale(cairo, scale, scale);
  PagePainter painter;
  painter.Paint(cairo, page);
  cairo_destroy(cairo);
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  Check(status, path);
}

void WritePngPages(const Document& document, const std::string& path, int dpi) {
  if (document.pages.empty()) return WritePng(Page{}, path, dpi);
  for (std::size_t index = 0; index < document.pages.size(); ++index)
    WritePng(document.pages[index], PagePath(path, index), dpi);
}

}  // namespace kavrelin::render
