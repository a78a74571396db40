#include "platform/render/font_service.h"

#include <algorithm>
#include <cmath>

#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

constexpr double kPointsPerPangoUnit = 1.0 / PANGO_SCALE;

int ToMicrometres(int pango_units) {
  return static_cast<int>(std::lround(pango_units * kPointsPerPangoUnit * kMicrometresPerPoint));
}

}  // namespace

FontService& FontService::Instance() {
  static FontService service;
  return service;
}

FontService::FontService() = default;
FontService::~FontService() = default;

FontService::FontEntry& FontService::ForFont(const Font& font) {
  return fonts_.ForFont(font, [&](const Font& wanted, FontInfo& info) { MakeFont(wanted, info); });
}

void FontService::MakeFont(const Font& font, FontInfo& info) {
  info.description = NewFontDescription(font);
  const FontMetricsOwner metrics(
      pango_context_get_metrics(measuring_.Context(), info.description.get(), nullptr));
  info.extents.ascent_um = ToMicrometres(pango_font_metrics_get_ascent(metrics.get()));
  info.extents.descent_um = ToMicrometres(pango_font_metrics_get_descent(metrics.get()));
}

// One layout of the character gives both its measured advance and its glyph.
CharInfo FontService::Measure(FontEntry& font, char32_t code_point) {
  CharInfo info;
  std::string text;
  sys::AppendUtf8(text, code_point);
  PangoLayout* layout = measuring_.Layout();
  pango_layout_set_font_description(layout, font.font.description.get());
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  info.advance_um = logical.width * kPointsPerPangoUnit * kMicrometresPerPoint;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (!line || !line->runs) return info;
  auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
  if (run->glyphs->num_glyphs <= 0) return info;
  const PangoGlyphInfo& glyph = run->glyphs->glyphs[0];
  info.glyph.index = glyph.glyph;
  info.glyph.advance_pt = glyph.geometry.width * kPointsPerPangoUnit;
  // A character no font has, or one that draws nothing (a control
  // character), keeps its advance and gets no face: nothing is drawn.
  const bool drawable =
      (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && glyph.glyph != PANGO_GLYPH_EMPTY;
  cairo_scaled_font_t* scaled =
      drawable ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font))
               : nullptr;
  if (scaled) {
    info.glyph.face = cairo_scaled_font_get_font_face(scaled);
    info.glyph.face_index = FaceIndex(run->item->analysis.font, info.glyph.face);
  }
  return info;
}

int FontService::FaceIndex(PangoFont* font, cairo_font_face_t* cairo_face) {
  for (std::size_t index = 0; index < faces_.size(); ++index)
    if (faces_[index]->cairo_face.get() == cairo_face) return static_cast<int>(index);
  auto face = std::make_unique<FaceInfo>();
  face->cairo_face.reset(cairo_font_face_reference(cairo_face));
  face->hb_face.reset(hb_face_reference(hb_font_get_face(pango_font_get_hb_font(font))));
  ReadFaceTables(*face);
  faces_.push_back(std::move(face));
  return static_cast<int>(faces_.size() - 1);
}

}  // namespace kavrelin::render
