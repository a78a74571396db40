#include "platform/render/render_text.h"

namespace kavrelin::render {

std::string RenderText(const Document& document) {
  std::string text;
  for (std::size_t index = 0; index < document.pages.size(); ++index) {
    if (index > 0) text += "\f\n";
    text += document.pages[index].PlainText();
  }
  return text;
}

}  // namespace kavrelin::render
