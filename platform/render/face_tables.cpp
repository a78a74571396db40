#include "platform/render/face_tables.h"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>

namespace kavrelin::render {
namespace {

constexpr std::size_t kKeptSubsets = 48;

std::string PostScriptName(hb_face_t* face) {
  char name[128] = {};
  unsigned size = sizeof name;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
  std::string result;
  for (const char* letter = name; *letter; ++letter)
    if (*letter > ' ' && *letter < 127 && *letter != '/' && *letter != '(' && *letter != ')')
      result += *letter;
  return result.empty() ? "Font" : result;
}

// Reads a big-endian 16-bit value of an OpenType table.
int TableInt16(hb_blob_t* blob, unsigned offset, bool is_signed) {
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  if (!data || offset + 2 > length) return 0;
  const unsigned value = (static_cast<unsigned>(static_cast<unsigned char>(data[offset])) << 8U) |
                         static_cast<unsigned char>(data[offset + 1]);
  return is_signed && value >= 0x8000 ? static_cast<int>(value) - 0x10000 : static_cast<int>(value);
}

}  // namespace

void ReadFaceTables(FaceTables& face) {
  const HbBlobOwner head(hb_face_reference_table(face.hb_face.get(), HB_TAG('h', 'e', 'a', 'd')));
  const HbBlobOwner hhea(hb_face_reference_table(face.hb_face.get(), HB_TAG('h', 'h', 'e', 'a')));
  const double units = std::max(1, TableInt16(head.get(), 18, false));
  const auto per_mille = [&](int value) {
    return static_cast<int>(std::lround(value * 1000.0 / units));
  };
  for (unsigned corner = 0; corner < 4; ++corner)
    face.bbox[corner] = per_mille(TableInt16(head.get(), 36 + 2 * corner, true));
  face.ascent = per_mille(TableInt16(hhea.get(), 4, true));
  face.descent = per_mille(TableInt16(hhea.get(), 6, true));
  face.postscript_name = PostScriptName(face.hb_face.get());
}

const SubsetFile* SubsetCache::Find(int face_index, const std::vector<unsigned>& glyphs) const {
  const auto found = subsets_.find(Key{face_index, glyphs});
  return found == subsets_.end() ? nullptr : &found->second;
}

void SubsetCache::Keep(int face_index, std::vector<unsigned> glyphs, SubsetFile file) {
  Key key{face_index, std::move(glyphs)};
  if (subsets_.count(key)) return;
  order_.push_back(key);
  subsets_.emplace(std::move(key), std::move(file));
  if (order_.size() > kKeptSubsets) {
    subsets_.erase(order_.front());
    order_.pop_front();
  }
}

}  // namespace kavrelin::render
