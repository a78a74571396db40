/*
 * Builds a two-level tree whose root keeps page_index 0, even without pages; the child for index 2
 * reads "Page 3".
 */
#include "platform/render/outline.h"

namespace kavrelin::render {

OutlineNode DocumentOutline(const Document& document) {
  OutlineNode report;
  report.title = document.title.empty() ? std::string("Report") : document.title;
  for (std::size_t index = 0; index < document.pages.size(); ++index)
    report.children.push_back({"Page " + std::to_string(index + 1), index, {}});
  return report;
}

}  // namespace kavrelin::render
