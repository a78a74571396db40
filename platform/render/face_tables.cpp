/*
 * Converts a font's own tables into the measures a PDF font needs, and keeps a bounded number of
 * finished subsets. ReadFaceTables expects face.font to be loaded already. SubsetCache looks up
 * through a map and evicts through a queue, so both must hold the same keys.
 */
#include "platform/render/face_tables.h"

#include <algorithm>
#include <cmath>

namespace kavrelin::render {
namespace {

constexpr std::size_t kKeptSubsets = 48;

// The PostScript name as a PDF name takes it: printable ASCII but for the
// delimiters a name cannot hold.
std::string PdfFontName(const std::string& name) {
  std::string result;
  for (const char letter : name)
    if (letter > ' ' && letter < 127 && letter != '/' && letter != '(' && letter != ')')
      result += letter;
  return result.empty() ? "Font" : result;
}

}  // namespace

void ReadFaceTables(FaceTables& face) {
  const ByteView head = face.font.Table(FontTag('h', 'e', 'a', 'd'));
  const ByteView hhea = face.font.Table(FontTag('h', 'h', 'e', 'a'));
  // The floor of 1 prevents division by zero; with 2048 units, an ascent of 1901 becomes 928.
  const double units = std::max(1U, head.U16(18));
  const auto per_mille = [&](int value) {
    return static_cast<int>(std::lround(value * 1000.0 / units));
  };
  for (unsigned corner = 0; corner < 4; ++corner)
    face.bbox[corner] = per_mille(head.S16(36 + 2 * static_cast<std::size_t>(corner)));
  face.ascent = per_mille(hhea.S16(4));
  face.descent = per_mille(hhea.S16(6));
  face.postscript_name = PdfFontName(face.font.PostScriptName());
}

const SubsetFile* SubsetCache::Find(int face_index, const std::vector<unsigned>& glyphs) const {
  const auto found = subsets_.find(Key{face_index, glyphs});
  return found == subsets_.end() ? nullptr : &found->second;
}

void SubsetCache::Keep(int face_index, std::vector<unsigned> glyphs, SubsetFile file) {
  Key key{face_index, std::move(glyphs)};
  // A second queue entry for one key would evict it early.
  if (subsets_.count(key)) return;
  order_.push_back(key);
  subsets_.emplace(std::move(key), std::move(file));
  // The 49th subset drops the first, and pointers Find gave for that one become invalid.
  if (order_.size() > kKeptSubsets) {
    subsets_.erase(order_.front());
    order_.pop_front();
  }
}

}  // namespace kavrelin::render
