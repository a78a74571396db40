/*
 * Walks a template's bands, descending into sub-reports, and gathers a text for each component
 * whose font the catalogue lacks. The path to a component is built up on the way down, so each
 * text can say where the font stands. Problems come in a fixed order: the five single bands, then
 * the groups by index, header before footer.
 */
#include "platform/report/font_check.h"

#include "platform/render/font_catalog.h"

namespace kavrelin::engine {
namespace {

// Kinds not listed here skip the check, so an Image component may carry any font name. A new kind
// that prints text has to be added.
bool HasText(ComponentKind kind) {
  return kind == ComponentKind::Label || kind == ComponentKind::Field ||
         kind == ComponentKind::Memo || kind == ComponentKind::SystemVariable ||
         kind == ComponentKind::Aggregate || kind == ComponentKind::Barcode;
}

void CheckBand(const Band* band, const std::string& where, std::vector<std::string>& problems) {
  if (!band) return;
  for (std::size_t index = 0; index < band->components.size(); ++index) {
    const Component& component = band->components[index];
    // The place grows with each level: component 0 in the header of a sub-report at detail
    // component 2 becomes "template.detail.components[2].header.components[0]".
    const std::string place = where + ".components[" + std::to_string(index) + "]";
    if (HasText(component.kind)) {
      const render::Font& font = component.font;
      // The style is looked up only in a family that was found, so a component adds one problem at
      // most.
      const render::CatalogFamily* family = render::FindCatalogFamily(font.family);
      if (!family)
        problems.push_back(place + ".font: no font \"" + font.family + "\"; the fonts are " +
                           render::CatalogText());
      else if (!render::HasStyle(*family, font))
        problems.push_back(place + ".font: " + family->family + " has no " +
                           render::StyleName(font.bold, font.italic) + " style; the fonts are " +
                           render::CatalogText());
    }
    // Tested apart from the kind, so a sub-report's bands are checked whether or not the component
    // holding it has text of its own.
    if (component.sub_report) {
      CheckBand(component.sub_report->header.get(), place + ".header", problems);
      CheckBand(component.sub_report->detail.get(), place + ".detail", problems);
      CheckBand(component.sub_report->footer.get(), place + ".footer", problems);
    }
  }
}

}  // namespace

std::vector<std::string> FontProblems(const Template& report_template) {
  std::vector<std::string> problems;
  const std::pair<const char*, const Band*> bands[] = {
      {"template.title", report_template.title.get()},
      {"template.page_header", report_template.page_header.get()},
      {"template.detail", report_template.detail.get()},
      {"template.page_footer", report_template.page_footer.get()},
      {"template.summary", report_template.summary.get()}};
  for (const auto& [where, band] : bands) CheckBand(band, where, problems);
  for (std::size_t index = 0; index < report_template.groups.size(); ++index) {
    const std::string where = "template.groups[" + std::to_string(index) + "]";
    CheckBand(report_template.groups[index].header.get(), where + ".header", problems);
    CheckBand(report_template.groups[index].footer.get(), where + ".footer", problems);
  }
  return problems;
}

}  // namespace kavrelin::engine
