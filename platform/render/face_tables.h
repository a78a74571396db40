// What the PDF writer needs of a font file beyond its glyphs (both builds):
// its PostScript name, box, ascent and descent from its own tables, and the
// subsets of it already made. The font service reads faces and keeps
// subsets through these, in both builds.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/truetype_font.h"

namespace kavrelin::render {

// One font file that glyphs come from, with what a PDF font needs of it
// (per 1000 units of em).
struct FaceTables {
  TrueTypeFont font;
  std::string postscript_name;
  int bbox[4] = {0, 0, 0, 0};  // left, bottom, right, top
  int ascent = 0, descent = 0;
};

// Fills the names and measures of face from face.font's head, hhea and
// name tables.
void ReadFaceTables(FaceTables& face);

// A font file as the PDF writer embeds it: cut down to some glyphs, deflated.
struct SubsetFile {
  std::string deflated;
  std::size_t length = 0;  // before deflating
};

// The subsets made so far, by face and glyphs (ascending ids); the oldest
// are dropped beyond a few dozen.
class SubsetCache {
 public:
  const SubsetFile* Find(int face_index, const std::vector<unsigned>& glyphs) const;
  void Keep(int face_index, std::vector<unsigned> glyphs, SubsetFile file);

 private:
  using Key = std::pair<int, std::vector<unsigned>>;

  std::map<Key, SubsetFile> subsets_;
  std::deque<Key> order_;  // oldest first
};

}  // namespace kavrelin::render
