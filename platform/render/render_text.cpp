/*
 * Joins the text grids of a document's pages into one string; a document without pages gives an
 * empty string.
 */
#include "platform/render/render_text.h"

#include "platform/render/text_grid.h"

namespace kavrelin::render {

std::string RenderText(const Document& document) {
  std::string text;
  for (std::size_t index = 0; index < document.pages.size(); ++index) {
    if (index > 0) text += "\f\n";
    text += GridText(LayOutTextGrid(document.pages[index]));
  }
  return text;
}

}  // namespace kavrelin::render
