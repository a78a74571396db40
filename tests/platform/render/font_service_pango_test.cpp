// The font service measures exactly what pango over fontconfig measured
// before it (Linux): for every family and style of the catalogue at a few
// sizes (odd tenths of a point too), the advance, glyph and face of
// Turkish letters and others, and the fonts' ascent and descent. Pango is
// linked into this test only, set up as the library used to set it up.
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/render/font_catalog.h"
#include "platform/render/font_service.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

// The measuring context the library used: 72 dots per inch, unhinted,
// glyph positions not rounded, kerning and ligatures off.
class PangoMeasure {
 public:
  PangoMeasure() : font_map_(pango_cairo_font_map_new()) {
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map_), 72.0);
    context_ = pango_font_map_create_context(font_map_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
    layout_ = pango_layout_new(context_);
    attributes_ = pango_attr_list_new();
    pango_attr_list_insert(attributes_, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
    pango_layout_set_attributes(layout_, attributes_);
  }
  ~PangoMeasure() {
    if (description_) pango_font_description_free(description_);
    pango_attr_list_unref(attributes_);
    g_object_unref(layout_);
    g_object_unref(context_);
    g_object_unref(font_map_);
  }
  PangoMeasure(const PangoMeasure&) = delete;
  PangoMeasure& operator=(const PangoMeasure&) = delete;

  void SetFont(const Font& font) {
    if (description_) pango_font_description_free(description_);
    description_ = pango_font_description_new();
    pango_font_description_set_family(description_, font.family.c_str());
    pango_font_description_set_size(description_, font.size_tenths_pt * PANGO_SCALE / 10);
    pango_font_description_set_weight(description_,
                                      font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description_,
                                     font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout_, description_);
  }

  FontExtents Extents() const {
    PangoFontMetrics* metrics = pango_context_get_metrics(context_, description_, nullptr);
    const auto um = [](int units) {
      return static_cast<int>(
          std::lround(units / static_cast<double>(PANGO_SCALE) * kMicrometresPerPoint));
    };
    FontExtents extents{um(pango_font_metrics_get_ascent(metrics)),
                        um(pango_font_metrics_get_descent(metrics))};
    pango_font_metrics_unref(metrics);
    return extents;
  }

  struct Measure {
    double advance_um = 0;
    unsigned glyph = 0;
    std::string face;  // PostScript name
  };

  Measure Of(char32_t code_point) const {
    std::string text;
    sys::AppendUtf8(text, code_point);
    pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    Measure measure;
    measure.advance_um = logical.width * (1.0 / PANGO_SCALE) * kMicrometresPerPoint;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
    const auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
    measure.glyph = run->glyphs->glyphs[0].glyph;
    hb_face_t* face = hb_font_get_face(pango_font_get_hb_font(run->item->analysis.font));
    char name[128] = {};
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    measure.face = name;
    return measure;
  }

 private:
  PangoFontMap* font_map_;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
  PangoAttrList* attributes_ = nullptr;
  PangoFontDescription* description_ = nullptr;
};

// Turkish letters first, then what reports hold besides: digits and
// punctuation, other Latin letters, currency, Greek, Cyrillic, and a few
// characters DejaVu Serif and Sans Mono lack, which come from DejaVu Sans.
const char* const kCharacters =
    "ÇĞİÖŞÜçğıöşü Iıİi âîû "
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    "\u00A0¡¢£¤¥¦§¨©ª«¬®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÈÉÊËÌÍÎÏÑÒÓÔÕØÙÚÛÝÞßàáäåæèéêëñòóôõøùúûýþÿ"
    "–—‘’‚“”„†‡•…‰‹›€₺™№ ΑΒΓΔαβγδΩω АБВГабвгЯя ∑√∞≈≠≤≥ ☺☎✓";

TEST(FontServicePangoTest, MeasuresAsPangoDidEveryFamilyStyleAndSize) {
  PangoMeasure pango;
  FontService& service = FontService::Instance();
  for (const CatalogFamily& family : FontCatalog()) {
    for (const int style : {0, 1, 2, 3}) {
      for (const int size_tenths_pt : {75, 87, 100, 113, 240}) {
        Font font;
        font.family = family.family;
        font.bold = (style & 1) != 0;
        font.italic = (style & 2) != 0;
        font.size_tenths_pt = size_tenths_pt;
        const std::string name = font.family + " " + StyleName(font.bold, font.italic) + " " +
                                 std::to_string(size_tenths_pt);
        pango.SetFont(font);
        Font sans = font;
        sans.family = "DejaVu Sans";
        const std::string sans_face =
            service.Face(service.ForFont(sans).font.primary.face_index).postscript_name;
        FontService::FontEntry& entry = service.ForFont(font);
        const std::string own_face = service.Face(entry.font.primary.face_index).postscript_name;
        const FontExtents expected = pango.Extents();
        EXPECT_EQ(entry.font.extents.ascent_um, expected.ascent_um) << name;
        EXPECT_EQ(entry.font.extents.descent_um, expected.descent_um) << name;
        const std::string text = kCharacters;
        std::size_t offset = 0;
        while (offset < text.size()) {
          const std::size_t start = offset;
          const char32_t code_point = sys::NextCodePoint(text, offset);
          const PangoMeasure::Measure want = pango.Of(code_point);
          const CharInfo& got = service.Char(entry, code_point);
          const std::string at = name + " " + text.substr(start, offset - start);
          ASSERT_GE(got.glyph.face_index, 0) << at;
          if (want.face != own_face && want.face != sans_face) {
            // fontconfig's fallback within the family: ours is DejaVu Sans.
            EXPECT_EQ(service.Face(got.glyph.face_index).postscript_name, sans_face) << at;
            continue;
          }
          EXPECT_EQ(got.advance_um, want.advance_um) << at;
          EXPECT_EQ(got.glyph.index, want.glyph) << at;
          EXPECT_EQ(service.Face(got.glyph.face_index).postscript_name, want.face) << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kavrelin::render
