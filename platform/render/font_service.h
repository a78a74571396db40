// FontService: the process's fonts, made once and shared by every report
// (both builds). The font files of the catalogue (font_catalog.h, found
// through font_files.h) are read by truetype_font.h; a page-model font is its
// family's file in its style, and a character that file lacks comes from
// DejaVu Sans in the same style; one neither has takes the room of the
// missing glyph and draws nothing, whatever other fonts the machine has.
// Per character of a font it keeps what layout measures and which glyph of
// which face draws it, in flat tables (font_cache.h), so each is worked out
// once per process. Advances are the fonts' own at 1/1024 point (72 per
// inch), unhinted; kerning and ligatures are off everywhere, so a run's
// width is the sum of its characters'. The PDF writer's font subsets are
// kept here too, so the same glyphs in the next report cost nothing.
//
// Layout measures through it on Linux (text_metrics_posix.cpp), the PDF
// writer takes its glyphs on both builds (pdf_file.cpp) and the PNG writer
// draws them on Linux; the Windows screen and printer go through GDI over
// the same files.
//
// Not thread safe: the library runs reports one at a time, and a program
// that renders in parallel does so in processes of their own (render --jobs).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/face_tables.h"
#include "platform/render/font_cache.h"
#include "platform/render/page.h"
#include "platform/render/text_metrics.h"

namespace kavrelin::render {

// One font file that glyphs come from, with what the PDF writer embeds.
struct FaceInfo : FaceTables {
  std::string file;  // its name, such as "DejaVuSans.ttf"
  std::string path;  // where it was read from (UTF-8)
};

struct GlyphInfo {
  int face_index = -1;    // into Face(); -1: nothing to draw
  unsigned index = 0;     // the glyph id in its font file
  double advance_pt = 0;  // at the font's size
};

struct CharInfo {
  double advance_um = 0;  // as layout measures it
  GlyphInfo glyph;        // as renderers draw it
};

// One face at one size.
struct SizedFace {
  int face_index = -1;
  ScaledFont font;  // scaled in 1/1024 point
  bool loaded() const { return face_index >= 0; }
};

struct FontInfo {
  const char* file = nullptr;           // the family's file in the style
  const char* fallback_file = nullptr;  // DejaVu Sans in the style
  int scale = 0;                        // the size in 1/1024 point
  SizedFace primary, fallback;          // loaded when first needed
  FontExtents extents;
};

// The file a page-model font is drawn from ("DejaVuSans-Bold.ttf"): its
// catalogue family's file in its style, DejaVu Sans's for another family.
const char* FontFileName(const Font& font);

class FontService {
 public:
  using Cache = FontCache<FontInfo, CharInfo>;
  using FontEntry = Cache::Entry;

  // The process's service, made on first use.
  static FontService& Instance();

  FontService(const FontService&) = delete;
  FontService& operator=(const FontService&) = delete;

  // Look a font up once per run of text, then its characters. Throws
  // std::runtime_error when the font's file is missing or not a font; the
  // file is looked for again at the next call.
  FontEntry& ForFont(const Font& font);
  const CharInfo& Char(FontEntry& font, char32_t code_point) {
    return Cache::Char(font, code_point, [this](FontEntry& entry, char32_t wanted) {
      return Measure(entry, wanted);
    });
  }
  const GlyphInfo& Glyph(FontEntry& font, char32_t code_point) {
    return Char(font, code_point).glyph;
  }
  const FaceInfo& Face(int face_index) const {
    return *faces_[static_cast<std::size_t>(face_index)];
  }

  // The faces' files cut down to glyphs, as the PDF writer made them.
  SubsetCache& Subsets() { return subsets_; }

 private:
  FontService();
  ~FontService();

  CharInfo Measure(FontEntry& font, char32_t code_point);
  SizedFace Sized(const char* file, int scale);
  int FaceIndex(const char* file);

  Cache fonts_;
  std::vector<std::unique_ptr<FaceInfo>> faces_;
  SubsetCache subsets_;
};

}  // namespace kavrelin::render
