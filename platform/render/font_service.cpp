#include "platform/render/font_service.h"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>

#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

constexpr double kPointsPerPangoUnit = 1.0 / PANGO_SCALE;
constexpr std::size_t kKeptSubsets = 48;

int ToMicrometres(int pango_units) {
  return static_cast<int>(std::lround(pango_units * kPointsPerPangoUnit * kMicrometresPerPoint));
}

std::string PostScriptName(hb_face_t* face) {
  char name[128] = {};
  unsigned size = sizeof name;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
  std::string result;
  for (const char* letter = name; *letter; ++letter)
    if (*letter > ' ' && *letter < 127 && *letter != '/' && *letter != '(' && *letter != ')')
      result += *letter;
  return result.empty() ? "Font" : result;
}

// Reads a big-endian 16-bit value of an OpenType table.
int TableInt16(hb_blob_t* blob, unsigned offset, bool is_signed) {
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  if (!data || offset + 2 > length) return 0;
  const unsigned value = (static_cast<unsigned>(static_cast<unsigned char>(data[offset])) << 8U) |
                         static_cast<unsigned char>(data[offset + 1]);
  return is_signed && value >= 0x8000 ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
}

// The face's box, ascent and descent per 1000 units of em, from its head
// and hhea tables.
void ReadFaceTables(FaceInfo& face) {
  const HbBlobOwner head(hb_face_reference_table(face.hb_face.get(), HB_TAG('h', 'e', 'a', 'd')));
  const HbBlobOwner hhea(hb_face_reference_table(face.hb_face.get(), HB_TAG('h', 'h', 'e', 'a')));
  const double units = std::max(1, TableInt16(head.get(), 18, false));
  const auto per_mille = [&](int value) {
    return static_cast<int>(std::lround(value * 1000.0 / units));
  };
  for (unsigned corner = 0; corner < 4; ++corner)
    face.bbox[corner] = per_mille(TableInt16(head.get(), 36 + 2 * corner, true));
  face.ascent = per_mille(TableInt16(hhea.get(), 4, true));
  face.descent = per_mille(TableInt16(hhea.get(), 6, true));
  face.postscript_name = PostScriptName(face.hb_face.get());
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

const SubsetFile* FontService::FindSubset(int face_index,
                                          const std::vector<unsigned>& glyphs) const {
  const auto found = subsets_.find(SubsetKey{face_index, glyphs});
  return found == subsets_.end() ? nullptr : &found->second;
}

void FontService::KeepSubset(int face_index, std::vector<unsigned> glyphs, SubsetFile file) {
  SubsetKey key{face_index, std::move(glyphs)};
  if (subsets_.count(key)) return;
  subset_order_.push_back(key);
  subsets_.emplace(std::move(key), std::move(file));
  if (subset_order_.size() > kKeptSubsets) {
    subsets_.erase(subset_order_.front());
    subset_order_.pop_front();
  }
}

}  // namespace kavrelin::render
