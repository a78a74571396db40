// GlyphCache (Linux): which glyph of which font face draws each character
// of a page-model font, and how far it advances. Pango chooses the face (the
// font's own, or a fallback that has the character) once per character and
// font; the renderer then draws whole pages of text as positioned glyphs,
// without shaping each run again. Kerning and ligatures are off everywhere,
// so this is exactly what shaping would give.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/code_point_table.h"
#include "platform/render/page.h"
#include "platform/render/pango_fonts.h"

namespace kavrelin::render {

// One font file that glyphs come from.
struct FaceInfo {
  cairo_font_face_t* cairo_face = nullptr;  // owned by the cache
  hb_face_t* hb_face = nullptr;             // owned by the cache
};

struct GlyphInfo {
  cairo_font_face_t* face = nullptr;  // null: nothing to draw
  int face_index = -1;                // into Faces(); -1 when face is null
  unsigned long index = 0;            // the glyph id in its font file
  double advance_pt = 0;              // at the font's size
};

class GlyphCache {
 public:
  GlyphCache();
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The glyphs of one font; look it up once per run of text.
  struct FontGlyphs {
    PangoFontDescription* description = nullptr;
    CodePointTable<GlyphInfo> glyphs;
  };

  FontGlyphs& ForFont(const Font& font);
  const GlyphInfo& Glyph(FontGlyphs& font, char32_t code_point);
  const GlyphInfo& Glyph(const Font& font, char32_t code_point) {
    return Glyph(ForFont(font), code_point);
  }
  const std::vector<FaceInfo>& Faces() const { return faces_; }

 private:
  using FontKey = std::tuple<std::string, int, bool, bool>;

  GlyphInfo Lookup(FontGlyphs& font, char32_t code_point);

  MeasuringLayout measuring_;
  std::map<FontKey, FontGlyphs> fonts_;
  Font last_font_;
  FontGlyphs* last_glyphs_ = nullptr;
  int FaceIndex(PangoFont* font, cairo_font_face_t* cairo_face);

  std::vector<FaceInfo> faces_;  // one reference held on each
};

}  // namespace kavrelin::render
