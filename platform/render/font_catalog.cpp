/*
 * Keeps the font families in one static table and answers from it by name, by style and as message
 * text. Pointers from FindCatalogFamily refer into that table, so they last as long as the
 * process, and HasStyle can take them directly. A change to the table reaches both the look-up and
 * the message.
 */
#include "platform/render/font_catalog.h"

#include "platform/sys/ascii_case.h"

namespace kavrelin::render {
namespace {

bool SameFamily(const std::string& left, const char* right) {
  return sys::EqualsIgnoringAsciiCase(left, right);
}

}  // namespace

const std::vector<CatalogFamily>& FontCatalog() {
  // DejaVu: every Turkish letter, in the four styles of each family.
  static const std::vector<CatalogFamily> catalog = {
      {"DejaVu Sans", true, true, true, true},
      {"DejaVu Serif", true, true, true, true},
      {"DejaVu Sans Mono", true, true, true, true},
  };
  return catalog;
}

const CatalogFamily* FindCatalogFamily(const std::string& family) {
  for (const CatalogFamily& known : FontCatalog())
    if (SameFamily(family, known.family)) return &known;
  return nullptr;
}

bool HasStyle(const CatalogFamily& family, const Font& font) {
  // The combination comes first: a family may have bold and italic faces but no bold italic one.
  if (font.bold && font.italic) return family.bold_italic;
  if (font.bold) return family.bold;
  if (font.italic) return family.italic;
  return family.regular;
}

std::string StyleName(bool bold, bool italic) {
  if (bold && italic) return "bold italic";
  if (bold) return "bold";
  if (italic) return "italic";
  return "regular";
}

std::string CatalogText() {
  std::string text;
  for (const CatalogFamily& family : FontCatalog()) {
    if (!text.empty()) text += ", ";
    text += std::string(family.family) + " (";
    // Collected apart from text, so the comma depends on this family alone: regular and italic
    // give "(regular, italic)".
    std::string styles;
    const std::pair<bool, const char*> kStyles[] = {{family.regular, "regular"},
                                                    {family.bold, "bold"},
                                                    {family.italic, "italic"},
                                                    {family.bold_italic, "bold italic"}};
    for (const auto& [has, name] : kStyles) {
      if (!has) continue;
      if (!styles.empty()) styles += ", ";
      styles += name;
    }
    text += styles + ")";
  }
  return text;
}

}  // namespace kavrelin::render
