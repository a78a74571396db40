// The TrueType reader on damaged copies of a shipped file (both builds): a
// file that is cut short, lies about where its tables are, or lacks what
// the fonts read is refused with a reason; nothing is read past the end of
// the file or of a table (the sanitizer build checks that); a character
// map that is partly broken falls back to the other one.
#include "platform/render/truetype_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace kavrelin::render {
namespace {

std::string ReadFont(const std::string& name) {
  std::ifstream file(std::string(KAVRELIN_TEST_FONT_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A face over its own copy of the bytes.
TrueTypeFont Open(const std::string& bytes) {
  auto held = std::make_shared<std::string>(bytes);
  return TrueTypeFont(
      FontBytes{reinterpret_cast<const unsigned char*>(held->data()), held->size(), held});
}

void Set16(std::string& bytes, std::size_t offset, unsigned value) {
  bytes[offset] = static_cast<char>((value >> 8U) & 0xFFU);
  bytes[offset + 1] = static_cast<char>(value & 0xFFU);
}

void Set32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  Set16(bytes, offset, value >> 16U);
  Set16(bytes, offset + 2, value & 0xFFFFU);
}

// Where a table starts in the file, and where its directory record is.
std::size_t TableAt(const TrueTypeFont& face, std::uint32_t tag) {
  return static_cast<std::size_t>(face.Table(tag).data() - face.File().data());
}

std::size_t RecordOf(const std::string& bytes, std::uint32_t tag) {
  const ByteView file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  for (std::size_t record = 12; record + 16 <= 12 + 16 * file.U16(4); record += 16)
    if (file.U32(record) == tag) return record;
  return 0;
}

TEST(TrueTypeFontTest, DamagedFilesAreRefusedWithAReason) {
  const std::string good = ReadFont("DejaVuSans.ttf");
  ASSERT_FALSE(good.empty());
  const TrueTypeFont face = Open(good);
  const std::uint32_t cmap = FontTag('c', 'm', 'a', 'p');
  const std::size_t cmap_at = TableAt(face, cmap);
  const unsigned subtables = face.Table(cmap).U16(2);

  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } kCases[] = {
      {"empty", "", "not a TrueType font"},
      {"a header only", good.substr(0, 11), "not a TrueType font"},
      {"CFF", "OTTO" + good.substr(4), "CFF outlines"},
      {"a collection", "ttcf" + good.substr(4), "font collection"},
      {"text", std::string(4096, 'x'), "not a TrueType font"},
      {"the directory cut", good.substr(0, 12 + 16 * 3), "table directory runs past"},
      {"cut at two thirds", good.substr(0, good.size() * 2 / 3), "runs past the end of the file"},
      {"one byte short", good.substr(0, good.size() - 1), "runs past the end of the file"},
      {"a table past the end",
       [&] {
         std::string bytes = good;
         Set32(bytes, RecordOf(bytes, FontTag('h', 'm', 't', 'x')) + 8, 0xFFFFFFF0U);
         return bytes;
       }(),
       "'hmtx' runs past"},
      {"head too short",
       [&] {
         std::string bytes = good;
         Set32(bytes, RecordOf(bytes, FontTag('h', 'e', 'a', 'd')) + 12, 20);
         return bytes;
       }(),
       "no usable 'head'"},
      {"no outlines",
       [&] {
         std::string bytes = good;
         bytes[RecordOf(bytes, FontTag('g', 'l', 'y', 'f')) + 3] = 'X';
         return bytes;
       }(),
       "no usable 'glyf'"},
      {"no glyphs",
       [&] {
         std::string bytes = good;
         Set16(bytes, TableAt(face, FontTag('m', 'a', 'x', 'p')) + 4, 0);
         return bytes;
       }(),
       "no glyphs"},
      {"no advances",
       [&] {
         std::string bytes = good;
         Set16(bytes, TableAt(face, FontTag('h', 'h', 'e', 'a')) + 34, 0);
         return bytes;
       }(),
       "no advances"},
      {"subtables past the map",
       [&] {
         std::string bytes = good;
         for (unsigned index = 0; index < subtables; ++index)
           Set32(bytes, cmap_at + 4 + 8 * index + 4, 0x7FFFFFF0U);
         return bytes;
       }(),
       "no Unicode character map"},
      {"a map of more subtables than it holds",
       [&] {
         std::string bytes = good;
         Set16(bytes, cmap_at + 2, 0xFFFF);
         Set32(bytes, RecordOf(bytes, cmap) + 12, 4 + 8 * 3);
         return bytes;
       }(),
       "character map runs past its end"},
  };
  for (const auto& item : kCases) {
    SCOPED_TRACE(item.what);
    try {
      Open(item.bytes);
      ADD_FAILURE() << "not refused";
    } catch (const FontFormatError& error) {
      EXPECT_NE(std::string(error.what()).find(item.reason), std::string::npos) << error.what();
    }
  }
}

TEST(TrueTypeFontTest, BrokenMapsAndGlyphIdsPastTheCountGiveNoGlyph) {
  const std::string good = ReadFont("DejaVuSans.ttf");
  ASSERT_FALSE(good.empty());
  const TrueTypeFont face = Open(good);
  const unsigned a = face.GlyphOf(U'A'), b = face.GlyphOf(U'B');
  ASSERT_NE(a, 0U);
  ASSERT_EQ(b, a + 1);
  EXPECT_NE(face.GlyphOf(U'\U00010300'), 0U);  // only in the 32-bit map
  EXPECT_EQ(face.GlyphOf(0x110000), 0U);
  EXPECT_EQ(face.PostScriptName(), "DejaVuSans");

  // Format 12 maps claiming more groups than they hold: the 16-bit one is
  // used, which has the same letters but nothing past U+FFFF.
  std::string bytes = good;
  const ByteView cmap = face.Table(FontTag('c', 'm', 'a', 'p'));
  const std::size_t cmap_at = TableAt(face, FontTag('c', 'm', 'a', 'p'));
  for (unsigned index = 0; index < cmap.U16(2); ++index) {
    const std::uint32_t subtable = cmap.U32(4 + 8 * index + 4);
    if (cmap.U16(subtable) == 12) Set32(bytes, cmap_at + subtable + 12, 0x10000000U);
  }
  const TrueTypeFont sixteen_bit = Open(bytes);
  EXPECT_EQ(sixteen_bit.GlyphOf(U'A'), a);
  EXPECT_EQ(sixteen_bit.GlyphOf(U'ş'), face.GlyphOf(U'ş'));
  EXPECT_EQ(sixteen_bit.GlyphOf(U'\U00010300'), 0U);

  // A map naming glyphs the font does not have gives none of them.
  bytes = good;
  Set16(bytes, TableAt(face, FontTag('m', 'a', 'x', 'p')) + 4, b);
  const TrueTypeFont fewer = Open(bytes);
  EXPECT_EQ(fewer.GlyphOf(U'A'), a);
  EXPECT_EQ(fewer.GlyphOf(U'B'), 0U);
  EXPECT_EQ(fewer.Advance(a), face.Advance(a));
}

}  // namespace
}  // namespace kavrelin::render
