#include "platform/render/glyph_cache.h"

#include "platform/render/pango_fonts.h"
#include "platform/render/utf8.h"

namespace kavrelin::render {

GlyphCache::GlyphCache() {
  font_map_ = pango_cairo_font_map_new();
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map_), 72.0);
  context_ = pango_font_map_create_context(font_map_);
  ApplyFontOptions(context_);
  layout_ = pango_layout_new(context_);
  attributes_ = NewTextAttributes();
  pango_layout_set_attributes(layout_, attributes_);
}

GlyphCache::~GlyphCache() {
  for (auto& [face, unused] : faces_) cairo_font_face_destroy(face);
  for (auto& [key, glyphs] : fonts_) pango_font_description_free(glyphs.description);
  pango_attr_list_unref(attributes_);
  g_object_unref(layout_);
  g_object_unref(context_);
  g_object_unref(font_map_);
}

GlyphCache::FontGlyphs& GlyphCache::GlyphsFor(const Font& font) {
  const FontKey key{font.family, font.size_tenths_pt, font.bold, font.italic};
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  FontGlyphs& glyphs = fonts_[key];
  glyphs.description = NewFontDescription(font);
  return glyphs;
}

const GlyphInfo& GlyphCache::Glyph(const Font& font, char32_t code_point) {
  FontGlyphs& glyphs = GlyphsFor(font);
  auto found = glyphs.glyphs.find(code_point);
  if (found != glyphs.glyphs.end()) return found->second;
  GlyphInfo info;
  std::string text;
  AppendUtf8(text, code_point);
  pango_layout_set_font_description(layout_, glyphs.description);
  pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
  if (line && line->runs) {
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    if (run->glyphs->num_glyphs > 0) {
      const PangoGlyphInfo& glyph = run->glyphs->glyphs[0];
      info.index = glyph.glyph;
      info.advance_pt = glyph.geometry.width / static_cast<double>(PANGO_SCALE);
      // A character no font has, or one that draws nothing (a control
      // character), keeps its advance and gets no face: nothing is drawn.
      const bool drawable = (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && glyph.glyph != PANGO_GLYPH_EMPTY;
      cairo_scaled_font_t* scaled =
          drawable ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font)) : nullptr;
      if (scaled) {
        info.face = cairo_scaled_font_get_font_face(scaled);
        if (faces_.emplace(info.face, 0).second) cairo_font_face_reference(info.face);
      }
    }
  }
  return glyphs.glyphs.emplace(code_point, info).first->second;
}

}  // namespace kavrelin::render
