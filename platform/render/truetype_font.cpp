/*
 * Reads a TrueType file in place and answers glyph, advance, height and name queries from it. The
 * constructor does the checking: it walks the table directory, refuses a file that lacks a needed
 * table, and keeps views of the advances and of one character map. The lookups depend on the sizes
 * checked there. The views point into the font's bytes, which must stay alive as long as they do.
 * ScaledFont turns the font units into sizes and reads advances through a pointer to its face.
 */
#include "platform/render/truetype_font.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kavrelin::render {
namespace {

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::uint32_t kAppleTrueType = FontTag('t', 'r', 'u', 'e');
constexpr std::uint32_t kCffVersion = FontTag('O', 'T', 'T', 'O');
constexpr std::uint32_t kCollection = FontTag('t', 't', 'c', 'f');
constexpr unsigned kUseTypoMetrics = 1U << 7U;  // OS/2 fsSelection

std::string TagText(std::uint32_t tag) {
  std::string text;
  // The exit is inside the loop because shift is unsigned: after 0 it would wrap round instead of
  // going negative.
  for (unsigned shift = 24;; shift -= 8) {
    const auto letter = static_cast<char>((tag >> shift) & 0xFFU);
    text += letter >= ' ' && letter < 127 ? letter : '?';
    if (shift == 0) break;
  }
  return "'" + text + "'";
}

// The size OS/2 must have for its version, as readers check it.
std::size_t Os2Size(unsigned version) {
  if (version >= 5) return 100;
  if (version >= 2) return 96;
  if (version >= 1) return 86;
  return 78;
}

// A cmap subtable of format 4 or 12 whose arrays lie inside it (and it
// inside the table); empty otherwise.
ByteView UsableSubtable(ByteView cmap, std::uint32_t offset, unsigned& format) {
  // An offset past the end gives an empty view, whose format reads as 0, so the subtable is turned
  // down below.
  const ByteView rest = cmap.Sub(offset, cmap.size() - std::min<std::size_t>(offset, cmap.size()));
  format = rest.U16(0);
  if (format == 4) {
    // A length past the table's end is cut to it, as readers have always
    // taken broken fonts.
    const std::size_t length = std::min<std::size_t>(rest.U16(2), rest.size());
    const std::size_t segments = rest.U16(6) / 2;
    // The header and padding take 16 bytes and each segment 8: an end code, a start code, a delta
    // and a range offset of 2 bytes each. Format4Glyph subtracts this sum from the size, so a
    // shorter subtable would make it wrap.
    if (length < 16 + 8 * segments) return {};
    return rest.Sub(0, length);
  }
  if (format == 12) {
    const std::uint32_t groups = rest.U32(12);
    if (!rest.Has(16, 12 * static_cast<std::size_t>(groups))) return {};
    return rest.Sub(0, 16 + 12 * static_cast<std::size_t>(groups));
  }
  return {};
}

}  // namespace

TrueTypeFont::TrueTypeFont(FontBytes bytes) : bytes_(std::move(bytes)) {
  const ByteView file(bytes_.data, bytes_.size);
  const std::uint32_t version = file.U32(0);
  // CFF fonts and collections are tested first so that the error names the real reason; a file
  // under four bytes reads as version 0 and gets the general one.
  if (version == kCffVersion) throw FontFormatError("it has CFF outlines, not TrueType ones");
  if (version == kCollection) throw FontFormatError("it is a font collection");
  if (!file.Has(0, 12) || (version != kTrueTypeVersion && version != kAppleTrueType))
    throw FontFormatError("it is not a TrueType font");
  const unsigned count = file.U16(4);
  if (!file.Has(12, 16 * static_cast<std::size_t>(count)))
    throw FontFormatError("its table directory runs past the end of the file");
  for (unsigned index = 0; index < count; ++index) {
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(index);
    const std::uint32_t tag = file.U32(record);
    const std::uint32_t offset = file.U32(record + 8);
    const std::uint32_t length = file.U32(record + 12);
    // After this check each table view lies wholly inside the file, so later code only has to
    // check offsets within a table.
    if (!file.Has(offset, length))
      throw FontFormatError("its table " + TagText(tag) + " runs past the end of the file");
    tables_.push_back({tag, file.Sub(offset, length)});
  }
  const auto needed = [this](char a, char b, char c, char d, std::size_t size) {
    const ByteView table = Table(FontTag(a, b, c, d));
    if (table.size() == 0 || !table.Has(0, size))
      throw FontFormatError("it has no usable " + TagText(FontTag(a, b, c, d)) + " table");
    return table;
  };
  const ByteView head = needed('h', 'e', 'a', 'd', 54);
  const ByteView hhea = needed('h', 'h', 'e', 'a', 36);
  const ByteView maxp = needed('m', 'a', 'x', 'p', 6);
  hmtx_ = needed('h', 'm', 't', 'x', 4);
  const ByteView cmap = needed('c', 'm', 'a', 'p', 4);
  // Only the presence of loca and glyf is checked; the measures here do not read them.
  needed('l', 'o', 'c', 'a', 2);
  needed('g', 'l', 'y', 'f', 1);

  glyph_count_ = maxp.U16(4);
  if (glyph_count_ == 0) throw FontFormatError("it has no glyphs");
  const unsigned em = head.U16(18);
  // The fallback also keeps ScaledFont from dividing by an em of zero.
  units_per_em_ = em >= 16 && em <= 16384 ? em : 1000;
  // The count in hhea is capped by the 4-byte records that hmtx really holds: a count of 1000 with
  // 2000 bytes of hmtx becomes 500.
  long_metrics_ = static_cast<unsigned>(std::min<std::size_t>(hhea.U16(34), hmtx_.size() / 4));
  if (long_metrics_ == 0) throw FontFormatError("it has no advances");

  // Ascent and descent: the typographic ones of OS/2 where the font says to
  // use them, else hhea's.
  const ByteView os2 = Table(FontTag('O', 'S', '/', '2'));
  // A missing OS/2 reads as version 0 and fails the 78-byte test. A table whose weight, width,
  // first and last character are all zero counts as blank and is passed over too.
  const bool os2_usable =
      os2.Has(0, Os2Size(os2.U16(0))) && (os2.U16(4) || os2.U16(6) || os2.U16(64) || os2.U16(66));
  if (os2_usable && (os2.U16(62) & kUseTypoMetrics)) {
    ascender_ = os2.S16(68);
    descender_ = os2.S16(70);
  } else if (hhea.U16(0) != 0) {
    ascender_ = hhea.S16(4);
    descender_ = hhea.S16(6);
  }

  // The Unicode subtable, full repertoire first.
  const unsigned subtables = cmap.U16(2);
  if (!cmap.Has(4, 8 * static_cast<std::size_t>(subtables)))
    throw FontFormatError("its character map runs past its end");
  const std::pair<unsigned, unsigned> kPreferred[] = {{3, 10}, {0, 6}, {0, 4}, {3, 1},
                                                      {0, 3},  {0, 2}, {0, 1}, {0, 0}};
  for (const auto& [platform, encoding] : kPreferred) {
    // The outer loop sets the preference, whatever order the file lists its subtables in. An
    // unusable subtable leaves cmap_ empty and the search goes on; it stops at the first usable
    // one, so cmap_format_ belongs to the subtable kept.
    for (unsigned index = 0; index < subtables && cmap_.size() == 0; ++index) {
      const std::size_t record = 4 + 8 * static_cast<std::size_t>(index);
      if (cmap.U16(record) == platform && cmap.U16(record + 2) == encoding)
        cmap_ = UsableSubtable(cmap, cmap.U32(record + 4), cmap_format_);
    }
    if (cmap_.size() != 0) break;
  }
  if (cmap_.size() == 0) throw FontFormatError("it has no Unicode character map of format 4 or 12");
}

ByteView TrueTypeFont::Table(std::uint32_t tag) const {
  for (const TableEntry& table : tables_)
    if (table.tag == tag) return table.bytes;
  return {};
}

unsigned TrueTypeFont::GlyphOf(char32_t code_point) const {
  const unsigned glyph = cmap_format_ == 4 ? Format4Glyph(code_point) : Format12Glyph(code_point);
  // The map can name glyphs the font does not have; they become glyph 0, as unmapped characters
  // do.
  return glyph < glyph_count_ ? glyph : 0;
}

// Segments of 16-bit characters: end codes (ascending), start codes, deltas
// and offsets into an array of glyph ids.
unsigned TrueTypeFont::Format4Glyph(char32_t code_point) const {
  const unsigned segments = cmap_.U16(6) / 2;
  // The 2 bytes of padding after the end codes are why starts begins at 16 and not 14.
  const std::size_t ends = 14, starts = 16 + 2 * static_cast<std::size_t>(segments);
  const std::size_t deltas = starts + 2 * static_cast<std::size_t>(segments);
  const std::size_t range_offsets = deltas + 2 * static_cast<std::size_t>(segments);
  const std::size_t glyph_ids = range_offsets + 2 * static_cast<std::size_t>(segments);
  const std::size_t glyph_id_count = (cmap_.size() - glyph_ids) / 2;
  int low = 0, high = static_cast<int>(segments) - 1;
  while (low <= high) {
    const int middle =
        static_cast<int>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) / 2);
    const auto at = static_cast<std::size_t>(middle);
    // A character above U+FFFF is greater than any 16-bit end code, so the search runs off the top
    // and gives 0.
    if (code_point > cmap_.U16(ends + 2 * at)) {
      low = middle + 1;
    } else if (code_point < cmap_.U16(starts + 2 * at)) {
      high = middle - 1;
    } else {
      std::uint32_t glyph = 0;
      const unsigned range_offset = cmap_.U16(range_offsets + 2 * at);
      if (range_offset == 0) {
        // The sum is meant to wrap at 16 bits: character 65 with delta 0xFFE0 gives 0x10021, which
        // the mask below cuts to glyph 33.
        glyph = code_point + cmap_.U16(deltas + 2 * at);
      } else {
        // The offset counts from where it is stored.
        const std::uint32_t index = range_offset / 2 + (code_point - cmap_.U16(starts + 2 * at)) +
                                    static_cast<std::uint32_t>(at) - segments;
        // With 3 segments, a range offset of 4 stored at segment 1 points at the first glyph id,
        // so the sixth character gets 4 / 2 + 5 + 1 - 3 = 5. An offset pointing before the array
        // wraps to a huge index and is caught here as well.
        if (index >= glyph_id_count) return 0;
        glyph = cmap_.U16(glyph_ids + 2 * static_cast<std::size_t>(index));
        // Zero means no glyph, so it must return before the delta turns it into a real one.
        if (glyph == 0) return 0;
        glyph += cmap_.U16(deltas + 2 * at);
      }
      return glyph & 0xFFFFU;
    }
  }
  return 0;
}

// Groups of characters (ascending) mapped to consecutive glyphs.
unsigned TrueTypeFont::Format12Glyph(char32_t code_point) const {
  const std::uint32_t groups = cmap_.U32(12);
  // Signed, so that a map without groups starts with high at -1 and skips the loop.
  std::int64_t low = 0, high = static_cast<std::int64_t>(groups) - 1;
  while (low <= high) {
    const std::int64_t middle = (low + high) / 2;
    const std::size_t group = 16 + 12 * static_cast<std::size_t>(middle);
    const std::uint32_t first = cmap_.U32(group), last = cmap_.U32(group + 4);
    if (code_point < first) {
      high = middle - 1;
    } else if (code_point > last) {
      low = middle + 1;
    } else {
      return first <= last ? cmap_.U32(group + 8) + (code_point - first) : 0;
    }
  }
  return 0;
}

unsigned TrueTypeFont::Advance(unsigned glyph) const {
  // Glyphs past the long metrics share the last advance.
  const unsigned metric = glyph < long_metrics_ ? glyph : long_metrics_ - 1;
  // With 3 long metrics, glyph 10 reads metric 2, at byte 8.
  return hmtx_.U16(4 * static_cast<std::size_t>(metric));
}

std::string TrueTypeFont::PostScriptName() const {
  const ByteView name = Table(FontTag('n', 'a', 'm', 'e'));
  const unsigned count = name.U16(2);
  const std::size_t storage = name.U16(4);
  // Windows' or Unicode's UTF-16 in American English first, then any
  // UTF-16 one, then the Macintosh Roman one.
  int best = -1, best_rank = 4;
  for (unsigned index = 0; index < count && name.Has(6, 12 * (static_cast<std::size_t>(index) + 1));
       ++index) {
    const std::size_t record = 6 + 12 * static_cast<std::size_t>(index);
    if (name.U16(record + 6) != 6) continue;
    const unsigned platform = name.U16(record), encoding = name.U16(record + 2);
    const unsigned language = name.U16(record + 4);
    // Rank 4 is never taken, as best_rank starts there. Only a Windows record in language 0x409
    // gets rank 0; a Unicode one gets 1 whatever its language. Among equals the first record wins.
    int rank = 4;
    if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
      rank = platform == 3 && language == 0x409 ? 0 : 1;
    else if (platform == 1 && encoding == 0)
      rank = 2;
    if (rank < best_rank) {
      best = static_cast<int>(index);
      best_rank = rank;
    }
  }
  if (best < 0) return "";
  const std::size_t record = 6 + 12 * static_cast<std::size_t>(best);
  // A string that runs past the table comes back empty, and so does the name.
  const ByteView text = name.Sub(storage + name.U16(record + 10), name.U16(record + 8));
  std::string result;
  if (best_rank == 2) {
    for (std::size_t at = 0; at < text.size(); ++at)
      if (text.data()[at] < 0x80) result += static_cast<char>(text.data()[at]);
  } else {
    // Two bytes per character; characters outside ASCII are dropped and an odd last byte is
    // ignored.
    for (std::size_t at = 0; at + 1 < text.size(); at += 2)
      if (text.U16(at) < 0x80) result += static_cast<char>(text.U16(at));
  }
  return result;
}

// The face is not copied, so it must outlive this object and stay at the same address.
ScaledFont::ScaledFont(const TrueTypeFont& face, int scale) : face_(&face) {
  // In the float arithmetic the measures were always made with.
  const auto em = static_cast<float>(face.units_per_em());
  multf_ = static_cast<float>(scale) / em;
  const bool negative = scale < 0;
  const std::int64_t shifted = static_cast<std::int64_t>(negative ? -scale : scale) << 16;
  mult_ = static_cast<std::int64_t>(static_cast<float>(negative ? -shifted : shifted) / em);
}

int ScaledFont::Advance(unsigned glyph) const {
  // As a signed 16-bit value, rounded half up from 16.16.
  const auto units = static_cast<std::int16_t>(face_->Advance(glyph));
  // With a scale of 1024 and an em of 2048, mult_ is 32768, one half: 3 units give 1.5 and round
  // to 2, while -3 units give -1.5 and round to -1.
  return static_cast<int>((units * mult_ + 32768) >> 16);
}

int ScaledFont::Ascender() const {
  return static_cast<int>(std::roundf(std::fabs(static_cast<float>(face_->ascender())) * multf_));
}

int ScaledFont::Descender() const {
  // The sign stored in the font is ignored: with a positive scale, 400 and -400 both come out
  // below the baseline.
  return static_cast<int>(std::roundf(-std::fabs(static_cast<float>(face_->descender())) * multf_));
}

}  // namespace kavrelin::render
