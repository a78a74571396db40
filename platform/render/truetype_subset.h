// Cutting a TrueType font file down to the glyphs a PDF uses, in a few
// table copies (both builds). The glyph ids stay as they are, since page
// contents name glyphs by id, and the glyph count ends at the highest id
// used, so loca and hmtx are as short as the glyphs allow. Outlines are
// copied byte for byte, composite glyphs with the glyphs they are built
// from; instructions go (with fpgm, prep and cvt), as readers draw PDF text
// unhinted. There is no cmap: a font embedded for CIDs drawn by glyph id
// (CIDToGIDMap /Identity) is never looked up by character, and the ToUnicode
// map gives the text.
#pragma once

#include <string>
#include <vector>

#include "platform/render/truetype_font.h"

namespace kavrelin::render {

// The font file of face cut down to glyphs (ascending ids; glyph 0 is always
// kept); empty when its tables are not what this cut reads (an outline or
// loca entry outside glyf, a part beyond the glyphs) or an id is beyond the
// face's glyph count.
std::string SubsetTrueType(const TrueTypeFont& face, const std::vector<unsigned>& glyphs);

}  // namespace kavrelin::render
