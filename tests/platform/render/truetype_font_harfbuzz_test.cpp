// The TrueType reader gives exactly what HarfBuzz's OpenType functions give
// (Linux; HarfBuzz is linked into this test only): for every DejaVu file the
// machine has, the glyph of every character up to U+2FFFF and of the
// supplementary planes' tags and variation selectors, every glyph's advance
// at the sizes reports use and at odd scales, the font's ascent and descent
// (hhea's, or OS/2's typographic ones where the font asks for them, as
// DejaVu Math does), the em, the glyph count and the PostScript name.
#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/owner.h"
#include "platform/render/truetype_font.h"

namespace kavrelin::render {
namespace {

using HbFaceOwner = Owner<hb_face_t, hb_face_destroy>;
using HbFontOwner = Owner<hb_font_t, hb_font_destroy>;
using HbBlobOwner = Owner<hb_blob_t, hb_blob_destroy>;

std::vector<std::filesystem::path> DejaVuFiles() {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {KAVRELIN_TEST_FONT_DIR, "/usr/share/fonts/truetype/dejavu"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.path().extension() == ".ttf") files.push_back(entry.path());
  }
  return files;
}

TEST(TrueTypeFontHarfBuzzTest, GlyphsAdvancesAndExtentsAreHarfBuzzsExactly) {
  const std::vector<std::filesystem::path> files = DejaVuFiles();
  ASSERT_FALSE(files.empty());
  // 1/1024 point at 7.5, 8.7, 10, 11.3 and 24 pt, then scales that round
  // every way.
  const int kScales[] = {7680, 8908, 10240, 11571, 24576, 1, 13, 999, 65535, 1000000};
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>());
    const TrueTypeFont own(
        FontBytes{reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), bytes});
    const HbBlobOwner blob(hb_blob_create(bytes->data(), static_cast<unsigned>(bytes->size()),
                                          HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    const HbFaceOwner face(hb_face_create(blob.get(), 0));
    ASSERT_EQ(own.glyph_count(), hb_face_get_glyph_count(face.get()));
    EXPECT_EQ(own.units_per_em(), hb_face_get_upem(face.get()));
    char name[128] = {};
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(face.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size,
                        name);
    EXPECT_EQ(own.PostScriptName(), name);

    const HbFontOwner font(hb_font_create(face.get()));
    int mismatches = 0;
    const auto check_glyph = [&](char32_t code_point) {
      hb_codepoint_t want = 0;
      if (!hb_font_get_nominal_glyph(font.get(), code_point, &want)) want = 0;
      if (own.GlyphOf(code_point) != want && ++mismatches <= 10)
        ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code_point);
    };
    for (char32_t code_point = 0; code_point < 0x30000; ++code_point) check_glyph(code_point);
    for (char32_t code_point = 0xE0000; code_point < 0xE01F0; ++code_point) check_glyph(code_point);
    for (const char32_t code_point : {0x10FFFFU, 0x110000U, 0xFFFFFFFFU}) check_glyph(code_point);

    for (const int scale : kScales) {
      SCOPED_TRACE(scale);
      hb_font_set_scale(font.get(), scale, scale);
      const ScaledFont scaled(own, scale);
      hb_font_extents_t extents{};
      hb_font_get_h_extents(font.get(), &extents);
      EXPECT_EQ(scaled.Ascender(), extents.ascender);
      EXPECT_EQ(scaled.Descender(), extents.descender);
      for (unsigned glyph = 0; glyph < own.glyph_count(); ++glyph) {
        const hb_position_t want = hb_font_get_glyph_h_advance(font.get(), glyph);
        if (scaled.Advance(glyph) != want && ++mismatches <= 10)
          ADD_FAILURE() << "glyph " << glyph << ": " << scaled.Advance(glyph) << " for " << want;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
}  // namespace kavrelin::render
