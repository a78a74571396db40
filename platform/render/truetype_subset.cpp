/*
 * Builds a smaller TrueType file in memory from a face's tables and returns it as a string, or an
 * empty string as soon as a check fails. The Cutter first reads counts and the loca format, then
 * walks the wanted glyphs and their composite parts with a stack, copying each outline once. Ids
 * are settled only after that walk, and the references inside composites are then rewritten. The
 * glyf, loca, hmtx and header tables are rebuilt from the same ordered outlines, so their counts
 * and offsets agree. File joins the tables last, because the file checksum covers every byte.
 */
#include "platform/render/truetype_subset.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace kavrelin::render {
namespace {

// Writes big-endian, as sfnt tables require. Bits above the low 16 are dropped silently, so
// callers must keep values in range.
void Put16(std::string& out, unsigned value) {
  out += static_cast<char>((value >> 8U) & 0xFFU);
  out += static_cast<char>(value & 0xFFU);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value >> 16U);
  Put16(out, value & 0xFFFFU);
}

void Set16(std::string& out, std::size_t offset, unsigned value) {
  out[offset] = static_cast<char>((value >> 8U) & 0xFFU);
  out[offset + 1] = static_cast<char>(value & 0xFFU);
}

// The casts through unsigned char stop bytes of 0x80 and above from being sign-extended where char
// is signed.
unsigned Get16(const std::string& data, std::size_t offset) {
  return (static_cast<unsigned>(static_cast<unsigned char>(data[offset])) << 8U) |
         static_cast<unsigned char>(data[offset + 1]);
}

void Set32(std::string& out, std::size_t offset, std::uint32_t value) {
  Set16(out, offset, value >> 16U);
  Set16(out, offset + 2, value & 0xFFFFU);
}

// Sums big-endian 32-bit words, wrapping on overflow, with a short last word filled with zeros.
// Five bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001. File pads tables with zeros too, so
// the sum of the unpadded data also holds for the padded table.
std::uint32_t CheckSum(const std::string& data) {
  std::uint32_t sum = 0;
  for (std::size_t offset = 0; offset < data.size(); offset += 4) {
    std::uint32_t word = 0;
    for (std::size_t byte = 0; byte < 4; ++byte)
      word = (word << 8U) |
             (offset + byte < data.size() ? static_cast<unsigned char>(data[offset + byte]) : 0U);
    sum += word;
  }
  return sum;
}

// Composite glyph flags.
constexpr unsigned kArgsAreWords = 0x0001;
// The three scale flags are alternatives and add 2, 4 or 8 bytes to a component record.
constexpr unsigned kHaveScale = 0x0008;
constexpr unsigned kMoreComponents = 0x0020;
constexpr unsigned kHaveXYScale = 0x0040;
constexpr unsigned kHaveTwoByTwo = 0x0080;
constexpr unsigned kHaveInstructions = 0x0100;

class Cutter {
 public:
  // One glyph on its way into the subset. Until the ids are settled, id equals source and the
  // glyph references in data are still the face's ids; component_ids holds the byte offsets in
  // data where they are patched.
  struct Outline {
    unsigned source;  // the glyph id in the face
    unsigned id;      // in the subset
    std::string data;
    std::vector<std::size_t> component_ids;  // where data names other glyphs
  };

  explicit Cutter(const TrueTypeFont& face)
      : head_(face.Table(FontTag('h', 'e', 'a', 'd'))),
        hhea_(face.Table(FontTag('h', 'h', 'e', 'a'))),
        maxp_(face.Table(FontTag('m', 'a', 'x', 'p'))),
        hmtx_(face.Table(FontTag('h', 'm', 't', 'x'))),
        loca_(face.Table(FontTag('l', 'o', 'c', 'a'))),
        glyf_(face.Table(FontTag('g', 'l', 'y', 'f'))),
        name_(face.Table(FontTag('n', 'a', 'm', 'e'))),
        os2_(face.Table(FontTag('O', 'S', '/', '2'))),
        post_(face.Table(FontTag('p', 'o', 's', 't'))) {}

  std::string Cut(const std::vector<unsigned>& glyphs) {
    if (!ReadHeaders()) return "";
    // The glyphs asked for and, for composites, the glyphs they are built
    // of, each with its outline as it goes into the subset.
    std::vector<bool> asked(glyph_count_, false), kept(glyph_count_, false);
    // Glyph 0 is kept even for an empty request, so outlines is never empty and id 0 is always
    // taken.
    asked[0] = true;
    std::vector<unsigned> pending{0};
    for (const unsigned glyph : glyphs) {
      if (glyph >= glyph_count_) return "";
      asked[glyph] = true;
      pending.push_back(glyph);
    }
    std::vector<Outline> outlines;
    while (!pending.empty()) {
      const unsigned glyph = pending.back();
      pending.pop_back();
      // A glyph can be pending several times, through a repeated request or shared parts. Marking
      // it before its parts are followed also ends the walk when composites refer to each other in
      // a circle.
      if (kept[glyph]) continue;
      kept[glyph] = true;
      outlines.push_back({glyph, glyph, {}, {}});
      // The reference to the last outline stays valid here, since CopyGlyph adds to pending but
      // never to outlines.
      if (!CopyGlyph(outlines.back(), pending)) return "";
    }
    // The glyphs asked for keep their ids. A glyph kept only as a part of
    // others is not named by any page, so it takes a free id below (fonts
    // often keep such parts at their very end, which would otherwise make
    // loca and hmtx as long as the whole font's).
    std::vector<unsigned> new_id(glyph_count_, 0);
    unsigned free_id = 0;
    // The stack yields glyphs in no useful order. Sorting while id still equals source hands out
    // free ids in ascending source order.
    std::sort(outlines.begin(), outlines.end(),
              [](const Outline& a, const Outline& b) { return a.id < b.id; });
    for (Outline& outline : outlines) {
      // With 0, 1 and 3 asked for and 2 and 900 kept as parts, 2 stays 2 and 900 becomes 4, so
      // count is 5 instead of 901. A part never moves to a higher id, because its own source id is
      // itself not asked for; this also keeps free_id within asked.
      if (!asked[outline.source]) {
        while (asked[free_id]) ++free_id;
        outline.id = free_id++;
      }
      new_id[outline.source] = outline.id;
    }
    // Every component was pushed to pending and kept, so new_id has an entry for each. This must
    // run exactly once, as a second pass would take new ids for old ones.
    for (Outline& outline : outlines)
      for (const std::size_t at : outline.component_ids)
        Set16(outline.data, at, new_id[Get16(outline.data, at)]);
    // The new ids can break the earlier order, and the loop that fills glyf matches ids with a
    // single forward iterator.
    std::sort(outlines.begin(), outlines.end(),
              [](const Outline& a, const Outline& b) { return a.id < b.id; });
    const unsigned count = outlines.back().id + 1;

    std::string glyf;
    // One offset more than there are glyphs, since a glyph's length is the distance to the next
    // offset. An id with no outline gets the same offset as its successor and so reads as empty.
    std::vector<std::size_t> offsets(count + 1, 0);
    auto next = outlines.begin();
    for (unsigned glyph = 0; glyph < count; ++glyph) {
      offsets[glyph] = glyf.size();
      if (next != outlines.end() && next->id == glyph) {
        glyf += next->data;
        // Short loca entries store half the offset, so each outline must start at an even one.
        if (glyf.size() % 2) glyf += '\0';
        ++next;
      }
    }
    offsets[count] = glyf.size();
    // The last offset is the largest, so testing it covers them all: short entries reach 2 *
    // 0xFFFF = 131070 bytes. The flag written into head below must match this choice.
    const bool short_loca = glyf.size() / 2 <= 0xFFFF;
    std::string loca;
    for (const std::size_t offset : offsets) {
      if (short_loca)
        Put16(loca, static_cast<unsigned>(offset / 2));
      else
        Put32(loca, static_cast<std::uint32_t>(offset));
    }

    std::string head(reinterpret_cast<const char*>(head_.data()), 54);
    // It has to be zero before File runs, as both head's own checksum and the sum over the file
    // are taken with this field at zero.
    Set32(head, 8, 0);  // checkSumAdjustment, set when the file is whole
    Set16(head, 50, short_loca ? 0 : 1);

    // Metrics of the glyphs kept; the others draw nothing and measure 0.
    // Trailing glyphs of one advance share the last long metric.
    std::vector<unsigned> advances(count, 0), bearings(count, 0);
    for (const Outline& outline : outlines) {
      const unsigned glyph = outline.source;
      const bool long_metric = glyph < metric_count_;
      // Glyphs past the long metrics reuse the last advance and take their bearing from the array
      // of 2-byte values behind them. With metric_count_ 3, glyph 5 reads its advance at 8 and its
      // bearing at 12 + 4 = 16.
      advances[outline.id] =
          hmtx_.U16(4 * static_cast<std::size_t>(long_metric ? glyph : metric_count_ - 1));
      bearings[outline.id] =
          hmtx_.U16(long_metric ? 4 * static_cast<std::size_t>(glyph) + 2
                                : 4 * static_cast<std::size_t>(metric_count_) +
                                      2 * static_cast<std::size_t>(glyph - metric_count_));
    }
    unsigned long_metrics = count;
    // Advances 500, 600, 600, 600 shrink long_metrics from 4 to 2, and hmtx takes 12 bytes instead
    // of 16. At least one long metric remains.
    while (long_metrics > 1 && advances[long_metrics - 1] == advances[long_metrics - 2])
      --long_metrics;
    std::string hmtx;
    for (unsigned glyph = 0; glyph < count; ++glyph) {
      if (glyph < long_metrics) Put16(hmtx, advances[glyph]);
      Put16(hmtx, bearings[glyph]);
    }

    std::string hhea(reinterpret_cast<const char*>(hhea_.data()), 36);
    // Readers split hmtx by this number, so it must be the one used to write the table.
    Set16(hhea, 34, long_metrics);

    // The 6-byte form has only the version and glyph count. The outline maxima in the longer form
    // stay as the face has them, which are still upper bounds for fewer glyphs.
    std::string maxp(reinterpret_cast<const char*>(maxp_.data()), maxp_.size() >= 32 ? 32 : 6);
    Set16(maxp, 4, count);
    if (maxp.size() == 32) {
      // Without instructions: one zone, no twilight points, storage,
      // functions, stack or instruction bytes.
      Set16(maxp, 14, 1);
      for (const std::size_t field : {16U, 18U, 20U, 22U, 24U, 26U}) Set16(maxp, field, 0);
    }

    // The order here is free, as File sorts by tag. The last three tables are optional and are
    // left out without failing the cut.
    std::vector<std::pair<std::uint32_t, std::string>> tables;
    tables.emplace_back(FontTag('g', 'l', 'y', 'f'), std::move(glyf));
    tables.emplace_back(FontTag('h', 'e', 'a', 'd'), std::move(head));
    tables.emplace_back(FontTag('h', 'h', 'e', 'a'), std::move(hhea));
    tables.emplace_back(FontTag('h', 'm', 't', 'x'), std::move(hmtx));
    tables.emplace_back(FontTag('l', 'o', 'c', 'a'), std::move(loca));
    tables.emplace_back(FontTag('m', 'a', 'x', 'p'), std::move(maxp));
    if (os2_.size() > 0)
      tables.emplace_back(FontTag('O', 'S', '/', '2'),
                          std::string(reinterpret_cast<const char*>(os2_.data()), os2_.size()));
    if (post_.size() >= 32) {
      // Version 3: no glyph names.
      std::string post(reinterpret_cast<const char*>(post_.data()), 32);
      // Cutting post to its 32-byte header needs this version, since others may promise name data
      // after it.
      Set32(post, 0, 0x00030000U);
      tables.emplace_back(FontTag('p', 'o', 's', 't'), std::move(post));
    }
    if (std::string name = Names(); !name.empty())
      tables.emplace_back(FontTag('n', 'a', 'm', 'e'), std::move(name));
    return File(std::move(tables));
  }

 private:
  bool ReadHeaders() {
    // Must succeed before anything else in Cut, which indexes by these counts and copies the fixed
    // header sizes without checking again.
    if (!head_.Has(0, 54) || !hhea_.Has(0, 36) || !maxp_.Has(0, 6) || glyf_.size() == 0)
      return false;
    glyph_count_ = maxp_.U16(4);
    // The cap keeps glyph_count_ - metric_count_ from wrapping below zero.
    metric_count_ = std::min(hhea_.U16(34), glyph_count_);
    const unsigned format = head_.U16(50);
    long_loca_ = format == 1;
    return glyph_count_ > 0 && metric_count_ > 0 && format <= 1 &&
           hmtx_.Has(0, 4 * static_cast<std::size_t>(metric_count_) +
                            2 * static_cast<std::size_t>(glyph_count_ - metric_count_)) &&
           loca_.Has(0, static_cast<std::size_t>(glyph_count_ + 1) * (long_loca_ ? 4 : 2));
  }

  // The glyph's outline without its instructions; the glyphs a composite
  // is built of go to pending. False when its data is not sound.
  bool CopyGlyph(Outline& outline, std::vector<unsigned>& pending) const {
    const unsigned glyph = outline.source;
    std::string& out = outline.data;
    const std::size_t start =
        long_loca_ ? loca_.U32(4 * static_cast<std::size_t>(glyph))
                   : 2 * static_cast<std::size_t>(loca_.U16(2 * static_cast<std::size_t>(glyph)));
    const std::size_t end =
        long_loca_
            ? loca_.U32(4 * static_cast<std::size_t>(glyph) + 4)
            : 2 * static_cast<std::size_t>(loca_.U16(2 * static_cast<std::size_t>(glyph) + 2));
    // Comparing start with end first keeps the unsigned difference from wrapping.
    if (start > end || !glyf_.Has(start, end - start)) return false;
    if (start == end) return true;  // an empty glyph (a space)
    if (end - start < 10) return false;
    const auto* const bytes = reinterpret_cast<const char*>(glyf_.data());
    const unsigned contours = glyf_.U16(start);
    // The contour count is a signed 16-bit number, so 0x8000 and above is negative and marks a
    // composite.
    if (contours < 0x8000) {
      // endPtsOfContours, then the instructions with their length.
      const std::size_t lengths = start + 10 + 2 * static_cast<std::size_t>(contours);
      if (lengths + 2 > end) return false;
      // With start 100 and two contours, the instruction length is at 114; if it reads 30, the
      // flags and coordinates begin at 146. The copy is then the first 14 bytes, a zero length,
      // and everything from 146 on.
      const std::size_t points = lengths + 2 + glyf_.U16(lengths);
      if (points > end) return false;
      out.assign(bytes + start, lengths - start);
      Put16(out, 0);
      out.append(bytes + points, end - points);
      return true;
    }
    std::size_t offset = start + 10;
    out.assign(bytes + start, 10);
    unsigned flags = 0;
    do {
      if (offset + 4 > end) return false;
      flags = glyf_.U16(offset);
      const unsigned component = glyf_.U16(offset + 2);
      std::size_t size = 4 + ((flags & kArgsAreWords) ? 4 : 2);
      if (flags & kHaveScale)
        size += 2;
      else if (flags & kHaveXYScale)
        size += 4;
      else if (flags & kHaveTwoByTwo)
        size += 8;
      // The bound on component matters beyond this glyph, since Cut uses it as an index into kept
      // and new_id.
      if (component >= glyph_count_ || offset + size > end) return false;
      const std::size_t at = out.size();
      out.append(bytes + offset, size);
      // Only the copy loses the instruction flag; the loop still tests the flags as read.
      // Instructions follow the last component, where copying stops, so a flag left set would
      // announce bytes that are gone.
      Set16(out, at, flags & ~kHaveInstructions);
      outline.component_ids.push_back(at + 2);
      pending.push_back(component);
      offset += size;
    } while (flags & kMoreComponents);
    return true;
  }

  // The names a reader may show (copyright to PostScript name, ids 0 to 6)
  // in US English for Windows, as the font has them; empty when the table
  // is not one this reads.
  std::string Names() const {
    // A table that cannot be used only costs the subset its names, as Cut goes on without them.
    if (!name_.Has(0, 6) || name_.U16(0) != 0) return "";
    const unsigned count = name_.U16(2);
    const std::size_t storage = name_.U16(4);
    if (!name_.Has(6, 12 * static_cast<std::size_t>(count))) return "";
    std::string records, strings;
    unsigned kept = 0;
    for (unsigned index = 0; index < count; ++index) {
      const std::size_t record = 6 + 12 * static_cast<std::size_t>(index);
      const unsigned platform = name_.U16(record);
      const unsigned encoding = name_.U16(record + 2);
      const unsigned language = name_.U16(record + 4);
      const unsigned id = name_.U16(record + 6);
      const unsigned length = name_.U16(record + 8);
      const std::size_t from = storage + name_.U16(record + 10);
      // Filtering comes before the range check, so a bad string in a record that is not wanted
      // does no harm. Records kept stay in the font's order.
      if (platform != 3 || encoding != 1 || language != 0x409 || id > 6) continue;
      // String offsets and lengths are 16-bit fields, which limits the storage rebuilt here.
      if (!name_.Has(from, length) || strings.size() + length > 0xFFFF) return "";
      for (const unsigned field : {platform, encoding, language, id, length}) Put16(records, field);
      Put16(records, static_cast<unsigned>(strings.size()));
      strings.append(reinterpret_cast<const char*>(name_.data()) + from, length);
      ++kept;
    }
    if (kept == 0) return "";
    std::string name;
    Put16(name, 0);
    Put16(name, kept);
    // Strings start right after the header and records: with 7 names kept, at 6 + 84 = 90.
    Put16(name, 6 + 12 * kept);
    return name + records + strings;
  }

  // The sfnt: its table directory (tags ascending), each table four-byte
  // aligned, and head's checkSumAdjustment over the whole file.
  static std::string File(std::vector<std::pair<std::uint32_t, std::string>> tables) {
    std::sort(tables.begin(), tables.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto count = static_cast<unsigned>(tables.size());
    // Finds the largest power of two not above count, for the directory's search fields. Nine
    // tables give power 8 and selector 3, so the fields are 128, 3 and 16.
    unsigned power = 1, selector = 0;
    while (power * 2 <= count) power *= 2, ++selector;
    std::string file;
    Put32(file, 0x00010000U);
    Put16(file, count);
    Put16(file, power * 16);
    Put16(file, selector);
    Put16(file, count * 16 - power * 16);
    // Table data starts behind the directory, at 156 for nine tables. The rounding in this loop
    // must match the padding in the next, or the offsets written here would miss their tables.
    std::size_t offset = 12 + 16 * static_cast<std::size_t>(count);
    std::size_t head_offset = 0;
    for (const auto& [tag, data] : tables) {
      if (tag == FontTag('h', 'e', 'a', 'd')) head_offset = offset;
      Put32(file, tag);
      Put32(file, CheckSum(data));
      Put32(file, static_cast<std::uint32_t>(offset));
      Put32(file, static_cast<std::uint32_t>(data.size()));
      offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto& table : tables) {
      file += table.second;
      file.append((4 - table.second.size() % 4) % 4, '\0');
    }
    // The subtraction wraps modulo 2^32, so the finished file sums to the constant. This works
    // because head is four-byte aligned and the field fills one whole word.
    Set32(file, head_offset + 8, 0xB1B0AFBAU - CheckSum(file));
    return file;
  }

  ByteView head_, hhea_, maxp_, hmtx_, loca_, glyf_, name_, os2_, post_;
  // These three are set by ReadHeaders and only read afterwards.
  unsigned glyph_count_ = 0;
  unsigned metric_count_ = 0;
  bool long_loca_ = false;
};

}  // namespace

std::string SubsetTrueType(const TrueTypeFont& face, const std::vector<unsigned>& glyphs) {
  return Cutter(face).Cut(glyphs);
}

}  // namespace kavrelin::render
