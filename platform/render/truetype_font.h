// TrueTypeFont: the tables of a TrueType font file that the fonts use (both
// builds): the character map (formats 4 and 12), advances (hhea, hmtx), the
// em (head), ascent and descent (hhea, or OS/2 where the font asks for its
// typographic metrics), the glyph count (maxp) and the PostScript name, and
// any table by tag for the PDF writer's cut (truetype_subset.h). A font file
// is outside input: every read is bounds checked, and a file whose tables
// are not all inside it, or that lacks what is read here, is refused when it
// is opened. Fonts with CFF outlines and font collections are refused too.
//
// ScaledFont gives the measures at a size exactly as HarfBuzz's OpenType
// functions did before this reader replaced them (so layout and PDF output
// stay those of earlier releases): advances in 16.16 fixed point rounded
// half up, ascent and descent from a float scale rounded half away from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavrelin::render {

constexpr std::uint32_t FontTag(char a, char b, char c, char d) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24U) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16U) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8U) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}

// Bytes read big-endian with bounds checks: a read past the end gives 0;
// callers check Has() where a value must be there.
class ByteView {
 public:
  ByteView() = default;
  ByteView(const unsigned char* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

  std::size_t size() const { return size_; }
  const unsigned char* data() const { return data_; }
  bool Has(std::size_t offset, std::size_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  unsigned U16(std::size_t offset) const {
    if (!Has(offset, 2)) return 0;
    return (static_cast<unsigned>(data_[offset]) << 8U) | data_[offset + 1];
  }
  int S16(std::size_t offset) const {
    const unsigned value = U16(offset);
    return value >= 0x8000 ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
  }
  std::uint32_t U32(std::size_t offset) const {
    if (!Has(offset, 4)) return 0;
    return (static_cast<std::uint32_t>(data_[offset]) << 24U) |
           (static_cast<std::uint32_t>(data_[offset + 1]) << 16U) |
           (static_cast<std::uint32_t>(data_[offset + 2]) << 8U) | data_[offset + 3];
  }
  // The bytes from offset on, length of them; empty when they are not all
  // inside this view.
  ByteView Sub(std::size_t offset, std::size_t length) const {
    return Has(offset, length) ? ByteView(data_ + offset, length) : ByteView();
  }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

// A font file's bytes and what keeps them alive (a mapping, a buffer).
struct FontBytes {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::shared_ptr<const void> owner;
};

// Why a font file cannot be used; the text says what in it is wrong, the
// caller names the file.
class FontFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TrueTypeFont {
 public:
  TrueTypeFont() = default;  // no font: no tables, no glyphs
  // Throws FontFormatError.
  explicit TrueTypeFont(FontBytes bytes);

  // The table of that tag; empty when the file has none.
  ByteView Table(std::uint32_t tag) const;
  // The whole file.
  ByteView File() const { return {bytes_.data, bytes_.size}; }

  unsigned glyph_count() const { return glyph_count_; }
  // The em in font units as a scale takes it (an em outside 16 to 16384
  // counts as 1000).
  unsigned units_per_em() const { return units_per_em_; }
  // The glyph the character map gives the character; 0 when it gives none
  // (or an id beyond the glyphs).
  unsigned GlyphOf(char32_t code_point) const;
  // In font units.
  unsigned Advance(unsigned glyph) const;
  int ascender() const { return ascender_; }
  int descender() const { return descender_; }  // below the baseline: negative
  // The PostScript name (name 6), as read: "" when the file has none.
  std::string PostScriptName() const;

 private:
  unsigned Format4Glyph(char32_t code_point) const;
  unsigned Format12Glyph(char32_t code_point) const;

  struct TableEntry {
    std::uint32_t tag;
    ByteView bytes;
  };

  FontBytes bytes_;
  std::vector<TableEntry> tables_;
  unsigned glyph_count_ = 0;
  unsigned units_per_em_ = 1000;
  ByteView hmtx_;
  unsigned long_metrics_ = 0;
  ByteView cmap_;  // the subtable in use
  unsigned cmap_format_ = 0;
  int ascender_ = 0, descender_ = 0;
};

// A face at a size (scale: units per em, such as 1/1024 points).
class ScaledFont {
 public:
  ScaledFont() = default;
  ScaledFont(const TrueTypeFont& face, int scale);

  int Advance(unsigned glyph) const;
  int Ascender() const;
  int Descender() const;  // negative

 private:
  const TrueTypeFont* face_ = nullptr;
  std::int64_t mult_ = 0;  // 16.16
  float multf_ = 0;
};

}  // namespace kavrelin::render
