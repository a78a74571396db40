// FontCache: what a metrics back end knows of each page-model font and of
// each character in it, measured once and kept for the life of the process.
// The font service and the GDI metrics (Windows) each keep one, filled with
// what they measure; the look-up is the same for both: one map search per new font
// (a run of text in the same font as the last costs a comparison), then a
// flat table per code point.
#pragma once

#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/render/code_point_table.h"
#include "platform/render/page.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {

template <typename FontData, typename CharData>
class FontCache {
 public:
  struct Entry {
    FontData font;
    CodePointTable<CharData> chars;
  };

  // The entry of font (family, size, weight and slant; colour and underline
  // do not change glyphs), made with make_font(font, entry.font) the first
  // time. The reference stays valid while the cache lives.
  template <typename MakeFont>
  Entry& ForFont(const Font& font, MakeFont&& make_font) {
    if (last_ && SameGlyphs(font, last_font_)) return *last_;
    const Key key{font.family, font.size_tenths_pt, font.bold, font.italic};
    auto [found, made] = entries_.try_emplace(key);
    if (made) make_font(font, found->second.font);
    last_font_ = font;
    last_ = &found->second;
    return *last_;
  }

  // The data of one character, made with make_char(entry, code_point) the
  // first time.
  template <typename MakeChar>
  static const CharData& Char(Entry& entry, char32_t code_point, MakeChar&& make_char) {
    return entry.chars.Get(code_point, [&](char32_t wanted) { return make_char(entry, wanted); });
  }

 private:
  using Key = std::tuple<std::string, int, bool, bool>;

  static bool SameGlyphs(const Font& a, const Font& b) {
    return a.size_tenths_pt == b.size_tenths_pt && a.bold == b.bold && a.italic == b.italic &&
           a.family == b.family;
  }

  std::map<Key, Entry> entries_;
  Font last_font_;
  Entry* last_ = nullptr;
};

// The width of text as the sum of its characters' advances (kerning and
// ligatures are off everywhere), rounded to whole micrometres.
template <typename AdvanceUm>
int SumOfAdvancesUm(std::string_view text, AdvanceUm&& advance_um) {
  double width_um = 0;
  std::size_t offset = 0;
  while (offset < text.size()) width_um += advance_um(sys::NextCodePoint(text, offset));
  return static_cast<int>(std::lround(width_um));
}

}  // namespace kavrelin::render
