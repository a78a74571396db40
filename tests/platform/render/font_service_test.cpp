// The font service's own rules, the same in both builds: where the font
// files come from, and what a character no shipped face has, or one that
// draws nothing, measures and draws.
#include "platform/render/font_service.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/render/font_files.h"

namespace kavrelin::render {
namespace {

TEST(FontServiceTest, AMissingFontFileIsAnErrorNamingItAndTheFolders) {
  EXPECT_TRUE(std::filesystem::is_regular_file(FontFilePath("DejaVuSans.ttf")));
  try {
    FontFilePath("NoSuchFont.ttf");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find("NoSuchFont.ttf"), std::string::npos) << text;
    ASSERT_FALSE(FontFolders().empty());
    EXPECT_NE(text.find(PathText(FontFolders().front())), std::string::npos) << text;
  }
}

TEST(FontServiceTest, CharactersFallBackToDejaVuSansThenDrawNothing) {
  FontService& service = FontService::Instance();
  Font mono;
  mono.family = "DejaVu Sans Mono";
  mono.bold = true;
  FontService::FontEntry& font = service.ForFont(mono);
  const GlyphInfo a = service.Glyph(font, U'a');
  ASSERT_GE(a.face_index, 0);
  EXPECT_EQ(service.Face(a.face_index).file, "DejaVuSansMono-Bold.ttf");
  EXPECT_NEAR(a.advance_pt, 6.02, 0.01);  // 10 pt monospace

  // U+1EA2 (A with hook above) is in DejaVu Sans, in no style of its Mono.
  const GlyphInfo hook = service.Glyph(font, U'\u1EA2');
  ASSERT_GE(hook.face_index, 0);
  EXPECT_EQ(service.Face(hook.face_index).file, "DejaVuSans-Bold.ttf");
  EXPECT_GT(hook.index, 0U);

  // A CJK letter is in no shipped face: the room of the missing glyph,
  // nothing drawn.
  const CharInfo han = service.Char(font, U'\u4E00');
  EXPECT_EQ(han.glyph.face_index, -1);
  EXPECT_NEAR(han.glyph.advance_pt, a.advance_pt, 0.01);
  EXPECT_GT(han.advance_um, 0);

  // Control and default ignorable characters take no room and draw nothing.
  for (const char32_t invisible : {U'\t', U'\n', U'\u0085', U'\u00AD', U'\u200B', U'\uFEFF'}) {
    const CharInfo info = service.Char(font, invisible);
    EXPECT_EQ(info.advance_um, 0) << static_cast<unsigned>(invisible);
    EXPECT_EQ(info.glyph.face_index, -1) << static_cast<unsigned>(invisible);
  }

  // A family outside the catalogue is measured as DejaVu Sans.
  Font other;
  other.family = "Arial";
  const GlyphInfo other_a = service.Glyph(service.ForFont(other), U'a');
  ASSERT_GE(other_a.face_index, 0);
  EXPECT_EQ(service.Face(other_a.face_index).file, "DejaVuSans.ttf");
}

}  // namespace
}  // namespace kavrelin::render
