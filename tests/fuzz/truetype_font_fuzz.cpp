// libFuzzer target for the TrueType reader and the PDF writer's cut of it.
// Any file either opens or fails with FontFormatError; an open one answers
// glyphs, advances, extents and its name, and cuts down to any glyphs,
// without reading outside the input (AddressSanitizer watches the reads).
// The seed is a tiny font from make_font_seed.py.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/truetype_font.h"
#include "platform/render/truetype_subset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavrelin::render;
  try {
    const TrueTypeFont font(FontBytes{data, size, nullptr});
    std::vector<char32_t> characters = {0x20,   0x41,    0x42,    0x43,     0x61,      0x62,
                                        0xFFFF, 0x10000, 0x10001, 0x10FFFF, 0xFFFFFFFF};
    // And some the input itself names, so the maps are searched anywhere.
    const ByteView input(data, size);
    for (std::size_t offset = 0; offset + 4 <= size && characters.size() < 24; offset += 29)
      characters.push_back(input.U32(offset) >> (offset % 3 == 0 ? 16U : 0U));
    std::vector<unsigned> glyphs;
    const ScaledFont scaled(font, 10240);
    for (const char32_t character : characters) {
      const unsigned glyph = font.GlyphOf(character);
      if (glyph >= font.glyph_count()) __builtin_trap();
      (void)scaled.Advance(glyph);
      glyphs.push_back(glyph);
    }
    (void)scaled.Ascender();
    (void)scaled.Descender();
    (void)font.PostScriptName();
    glyphs.push_back(font.glyph_count() - 1);
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    (void)SubsetTrueType(font, glyphs);
    glyphs.push_back(font.glyph_count());  // one past the glyphs: refused
    if (!SubsetTrueType(font, glyphs).empty()) __builtin_trap();
  } catch (const FontFormatError&) {
  }
  return 0;
}
