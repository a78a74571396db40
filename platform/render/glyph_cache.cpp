/*
 * Finds a character's glyph by laying that character out alone in pango, and keeps the answer per
 * font. ForFont picks the font's entry, Glyph reads the entry's table with Lookup as the way to
 * fill it, and Lookup numbers the chosen face through FaceIndex. Lookups share one measuring
 * layout, so each sets both the description and the text again.
 */
#include "platform/render/glyph_cache.h"

#include "platform/render/pango_fonts.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {

GlyphCache::GlyphCache() = default;

GlyphCache::~GlyphCache() {
  for (FaceInfo& face : faces_) {
    cairo_font_face_destroy(face.cairo_face);
    hb_face_destroy(face.hb_face);
  }
  for (auto& [key, glyphs] : fonts_) pango_font_description_free(glyphs.description);
}

GlyphCache::FontGlyphs& GlyphCache::ForFont(const Font& font) {
  // Underline and colour are left out of this test and of the key because they change neither
  // glyph nor advance. The kept pointer stays good while fonts_ grows, since a std::map does not
  // move its entries.
  if (last_glyphs_ && font.size_tenths_pt == last_font_.size_tenths_pt &&
      font.bold == last_font_.bold && font.italic == last_font_.italic &&
      font.family == last_font_.family)
    return *last_glyphs_;
  const FontKey key{font.family, font.size_tenths_pt, font.bold, font.italic};
  FontGlyphs& glyphs = fonts_[key];
  if (!glyphs.description) glyphs.description = NewFontDescription(font);
  last_font_ = font;
  last_glyphs_ = &glyphs;
  return glyphs;
}

const GlyphInfo& GlyphCache::Glyph(FontGlyphs& glyphs, char32_t code_point) {
  return glyphs.glyphs.Get(code_point, [&](char32_t wanted) { return Lookup(glyphs, wanted); });
}

int GlyphCache::FaceIndex(PangoFont* font, cairo_font_face_t* cairo_face) {
  for (std::size_t index = 0; index < faces_.size(); ++index)
    if (faces_[index].cairo_face == cairo_face) return static_cast<int>(index);
  FaceInfo face;
  // Holding a reference keeps the face alive, so its address cannot pass to another face and the
  // pointer comparison above stays reliable.
  face.cairo_face = cairo_font_face_reference(cairo_face);
  face.hb_face = hb_face_reference(hb_font_get_face(pango_font_get_hb_font(font)));
  faces_.push_back(face);
  return static_cast<int>(faces_.size() - 1);
}

GlyphInfo GlyphCache::Lookup(FontGlyphs& glyphs, char32_t code_point) {
  GlyphInfo info;
  std::string text;
  sys::AppendUtf8(text, code_point);
  PangoLayout* layout = measuring_.Layout();
  pango_layout_set_font_description(layout, glyphs.description);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (line && line->runs) {
    auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    if (run->glyphs->num_glyphs > 0) {
      const PangoGlyphInfo& glyph = run->glyphs->glyphs[0];
      info.index = glyph.glyph;
      // The width is in pango units, 1024 to a point at the layout's 72 per inch: 6272 gives
      // 6.125.
      info.advance_pt = glyph.geometry.width / static_cast<double>(PANGO_SCALE);
      // A character no font has, or one that draws nothing (a control
      // character), keeps its advance and gets no face: nothing is drawn.
      const bool drawable =
          (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && glyph.glyph != PANGO_GLYPH_EMPTY;
      cairo_scaled_font_t* scaled =
          drawable ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font))
                   : nullptr;
      if (scaled) {
        info.face = cairo_scaled_font_get_font_face(scaled);
        info.face_index = FaceIndex(run->item->analysis.font, info.face);
      }
    }
  }
  return info;
}

}  // namespace kavrelin::render
