#include "platform/render/render_text.h"

#include "platform/render/text_grid.h"

namespace kavrelin::render {
namespace {

// A picture has no text: it shows as kImagePlaceholder at its frame's top
// left, so the text keeps its place in the layout.
constexpr int kPlaceholderLineUm = 4000;
constexpr int kPlaceholderBaselineUm = 3000;

Page WithImagePlaceholders(const Page& page) {
  Page text_page = page;
  for (const ImageShape& image : page.images) {
    TextRun run;
    run.left_um = image.frame_left_um;
    run.top_um = image.frame_top_um;
    run.width_um = image.frame_width_um;
    run.height_um = kPlaceholderLineUm;
    run.baseline_um = kPlaceholderBaselineUm;
    run.text = kImagePlaceholder;
    text_page.texts.push_back(std::move(run));
  }
  return text_page;
}

}  // namespace

std::string RenderText(const Document& document) {
  std::string text;
  for (std::size_t index = 0; index < document.pages.size(); ++index) {
    if (index > 0) text += "\f\n";
    const Page& page = document.pages[index];
    text += GridText(LayOutTextGrid(page.images.empty() ? page : WithImagePlaceholders(page)));
  }
  return text;
}

}  // namespace kavrelin::render
