// The TrueType cut of the PDF writer, on the DejaVu files the library ships
// (Linux): read back with HarfBuzz, a reader of its own, every glyph asked
// for must keep its id, advance and outline (composites drawn through their
// parts, which the cut may renumber), and anything it cannot read must give
// nothing rather than a broken font.
#include "platform/render/truetype_subset.h"

#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/owner.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

using HbFaceOwner = Owner<hb_face_t, hb_face_destroy>;
using HbFontOwner = Owner<hb_font_t, hb_font_destroy>;
using HbBlobOwner = Owner<hb_blob_t, hb_blob_destroy>;

TrueTypeFont OwnFace(const std::string& bytes) {
  auto held = std::make_shared<std::string>(bytes);
  return TrueTypeFont(
      FontBytes{reinterpret_cast<const unsigned char*>(held->data()), held->size(), held});
}

HbFaceOwner FaceOf(const std::string& bytes) {
  const HbBlobOwner blob(hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                        HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
  return HbFaceOwner(hb_face_create(blob.get(), 0));
}

std::string ReadFont(const std::string& name) {
  std::ifstream file(std::string(KAVRELIN_TEST_FONT_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A glyph's outline as HarfBuzz draws it, point by point.
void AddPoint(void* out, char kind, float x, float y) {
  std::string& text = *static_cast<std::string*>(out);
  text += kind;
  text += std::to_string(x);
  text += ',';
  text += std::to_string(y);
}

std::string Outline(hb_font_t* font, unsigned glyph) {
  hb_draw_funcs_t* funcs = hb_draw_funcs_create();
  hb_draw_funcs_set_move_to_func(
      funcs,
      [](hb_draw_funcs_t*, void* out, hb_draw_state_t*, float x, float y, void*) {
        AddPoint(out, 'M', x, y);
      },
      nullptr, nullptr);
  hb_draw_funcs_set_line_to_func(
      funcs,
      [](hb_draw_funcs_t*, void* out, hb_draw_state_t*, float x, float y, void*) {
        AddPoint(out, 'L', x, y);
      },
      nullptr, nullptr);
  hb_draw_funcs_set_quadratic_to_func(
      funcs,
      [](hb_draw_funcs_t*, void* out, hb_draw_state_t*, float cx, float cy, float x, float y,
         void*) {
        AddPoint(out, 'Q', cx, cy);
        AddPoint(out, ' ', x, y);
      },
      nullptr, nullptr);
  hb_draw_funcs_set_close_path_func(
      funcs,
      [](hb_draw_funcs_t*, void* out, hb_draw_state_t*, void*) {
        *static_cast<std::string*>(out) += 'Z';
      },
      nullptr, nullptr);
  std::string drawn;
  hb_font_get_glyph_shape(font, glyph, funcs, &drawn);
  hb_draw_funcs_destroy(funcs);
  return drawn;
}

TEST(TrueTypeSubsetTest, KeepsIdsAdvancesAndOutlinesOfTheGlyphsAskedFor) {
  // Turkish capitals with marks are composites in DejaVu, built of parts
  // the font keeps near its end.
  const struct {
    const char* file;
    const char* text;
  } kCases[] = {
      {"DejaVuSans.ttf", "Üye 1.234,56 Çağdaş Işık Ticaret A.Ş. İzmir / Konak"},
      {"DejaVuSans-Bold.ttf", "ÜYE LİSTESİ ĞÖÇŞ"},
      {"DejaVuSerif-Italic.ttf", "ığüşöç İĞÜŞÖÇ €"},
      {"DejaVuSansMono.ttf", "0123456789 #### Sayfa 1 / 20"},
  };
  for (const auto& item : kCases) {
    SCOPED_TRACE(item.file);
    const std::string bytes = ReadFont(item.file);
    ASSERT_FALSE(bytes.empty());
    const HbFaceOwner face = FaceOf(bytes);
    const HbFontOwner font(hb_font_create(face.get()));
    std::vector<unsigned> glyphs;
    const std::string text = item.text;
    for (std::size_t offset = 0; offset < text.size();) {
      hb_codepoint_t glyph = 0;
      ASSERT_TRUE(hb_font_get_nominal_glyph(font.get(), sys::NextCodePoint(text, offset), &glyph));
      glyphs.push_back(glyph);
    }
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());

    const std::string subset = SubsetTrueType(OwnFace(bytes), glyphs);
    ASSERT_FALSE(subset.empty());
    const HbFaceOwner cut = FaceOf(subset);
    const HbFontOwner cut_font(hb_font_create(cut.get()));
    // Ids end at the highest asked for: parts went to free ids below it.
    EXPECT_EQ(hb_face_get_glyph_count(cut.get()), glyphs.back() + 1);
    EXPECT_LT(subset.size(), bytes.size() / 20);
    for (const unsigned glyph : glyphs) {
      SCOPED_TRACE(glyph);
      EXPECT_EQ(hb_font_get_glyph_h_advance(cut_font.get(), glyph),
                hb_font_get_glyph_h_advance(font.get(), glyph));
      EXPECT_EQ(Outline(cut_font.get(), glyph), Outline(font.get(), glyph));
    }
    // The names that say what the font is stay.
    char name[64] = {};
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(cut.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    EXPECT_STRNE(name, "");
  }
}

TEST(TrueTypeSubsetTest, WhatItCannotReadGivesNothing) {
  const std::string bytes = ReadFont("DejaVuSans.ttf");
  ASSERT_FALSE(bytes.empty());
  const TrueTypeFont face = OwnFace(bytes);
  // A glyph the face does not have.
  EXPECT_EQ(SubsetTrueType(face, {36, face.glyph_count()}), "");
  // No font at all.
  EXPECT_EQ(SubsetTrueType(TrueTypeFont(), {1}), "");
  // Outlines outside glyf: the last loca entry points far past its end.
  std::string broken = bytes;
  const ByteView loca = face.Table(FontTag('l', 'o', 'c', 'a'));
  const bool long_offsets = face.Table(FontTag('h', 'e', 'a', 'd')).U16(50) != 0;
  const std::size_t last = static_cast<std::size_t>(loca.data() - face.File().data()) +
                           (long_offsets ? 4 : 2) * static_cast<std::size_t>(face.glyph_count());
  for (std::size_t byte = 0; byte < (long_offsets ? 4U : 2U); ++byte) broken[last + byte] = '\x7F';
  EXPECT_EQ(SubsetTrueType(OwnFace(broken), {36, face.glyph_count() - 1}), "");
}

}  // namespace
}  // namespace kavrelin::render
