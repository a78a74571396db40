// FontService (Linux): the process's fonts, made once and shared by every
// report, the metrics that lay them out and the renderers that draw them.
// One pango font map (so fontconfig is set up once, not per report), one
// entry per page-model font, and per character both what layout measures
// and which glyph of which face draws it. Pango chooses the face (the font's
// own, or a fallback that has the character) once per character and font;
// renderers then draw whole pages of text as positioned glyphs, without
// shaping each run again. Kerning and ligatures are off everywhere, so this
// is exactly what shaping would give. The PDF writer's font subsets are kept
// here too, so the same glyphs in the next report cost nothing.
//
// Not thread safe: the library runs reports one at a time, and a program
// that renders in parallel does so in processes of their own (render --jobs).
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/face_tables.h"
#include "platform/render/font_cache.h"
#include "platform/render/handles.h"
#include "platform/render/page.h"
#include "platform/render/pango_fonts.h"
#include "platform/render/text_metrics.h"

namespace kavrelin::render {

// One font file that glyphs come from, as cairo draws it and the PDF
// writer embeds it.
struct FaceInfo : FaceTables {
  CairoFontFaceOwner cairo_face;
};

struct GlyphInfo {
  cairo_font_face_t* face = nullptr;  // null: nothing to draw
  int face_index = -1;                // into Face(); -1 when face is null
  unsigned long index = 0;            // the glyph id in its font file
  double advance_pt = 0;              // at the font's size
};

struct CharInfo {
  double advance_um = 0;  // as layout measures it
  GlyphInfo glyph;        // as renderers draw it
};

struct FontInfo {
  FontDescriptionOwner description;
  FontExtents extents;
};

class FontService {
 public:
  using Cache = FontCache<FontInfo, CharInfo>;
  using FontEntry = Cache::Entry;

  // The process's service, made on first use.
  static FontService& Instance();

  FontService(const FontService&) = delete;
  FontService& operator=(const FontService&) = delete;

  // Look a font up once per run of text, then its characters.
  FontEntry& ForFont(const Font& font);
  const CharInfo& Char(FontEntry& font, char32_t code_point) {
    return Cache::Char(font, code_point, [this](FontEntry& entry, char32_t wanted) {
      return Measure(entry, wanted);
    });
  }
  const GlyphInfo& Glyph(FontEntry& font, char32_t code_point) {
    return Char(font, code_point).glyph;
  }
  const GlyphInfo& Glyph(const Font& font, char32_t code_point) {
    return Glyph(ForFont(font), code_point);
  }
  const FaceInfo& Face(int face_index) const {
    return *faces_[static_cast<std::size_t>(face_index)];
  }

  // The faces' files cut down to glyphs, as the PDF writer made them.
  SubsetCache& Subsets() { return subsets_; }

 private:
  FontService();
  ~FontService();

  void MakeFont(const Font& font, FontInfo& info);
  CharInfo Measure(FontEntry& font, char32_t code_point);
  int FaceIndex(PangoFont* font, cairo_font_face_t* cairo_face);

  MeasuringLayout measuring_;
  Cache fonts_;
  std::vector<std::unique_ptr<FaceInfo>> faces_;
  SubsetCache subsets_;
};

}  // namespace kavrelin::render
