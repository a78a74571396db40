// The font catalogue: the families and styles that ship with the library and
// that templates may name. Layout measures and every renderer draws exactly
// these on both builds; a font outside the catalogue would print in whatever
// fallback the system picks, so the template tools refuse it (see
// platform/report/font_check.h). The one list of our fonts.
#pragma once

#include <string>
#include <vector>

#include "platform/render/page.h"

namespace kavrelin::render {

struct CatalogFamily {
  const char* family;
  bool regular, bold, italic, bold_italic;  // the styles it has
};

const std::vector<CatalogFamily>& FontCatalog();

// The catalogue's family of that name (ASCII case ignored, as font
// matching does), or null.
const CatalogFamily* FindCatalogFamily(const std::string& family);
// Whether the family has the font's style (bold, italic or both; underline
// is drawn, not a style of the font files).
bool HasStyle(const CatalogFamily& family, const Font& font);
// "regular", "bold", "italic" or "bold italic".
std::string StyleName(bool bold, bool italic);
// Every family with its styles, for error texts: "DejaVu Sans (regular,
// bold, italic, bold italic), ...".
std::string CatalogText();

}  // namespace kavrelin::render
