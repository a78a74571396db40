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
#include <unordered_map>

#include "platform/render/page.h"

namespace kavrelin::render {

struct GlyphInfo {
  cairo_font_face_t* face = nullptr;  // owned by the cache
  unsigned long index = 0;
  double advance_pt = 0;  // at the font's size
};

class GlyphCache {
 public:
  GlyphCache();
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  const GlyphInfo& Glyph(const Font& font, char32_t code_point);

 private:
  using FontKey = std::tuple<std::string, int, bool, bool>;
  struct FontGlyphs {
    PangoFontDescription* description = nullptr;
    std::unordered_map<char32_t, GlyphInfo> glyphs;
  };

  FontGlyphs& GlyphsFor(const Font& font);

  PangoFontMap* font_map_ = nullptr;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
  PangoAttrList* attributes_ = nullptr;
  std::map<FontKey, FontGlyphs> fonts_;
  std::map<cairo_font_face_t*, int> faces_;  // one reference held per face
};

}  // namespace kavrelin::render
