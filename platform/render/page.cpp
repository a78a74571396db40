#include "platform/render/page.h"

#include <algorithm>

namespace kavrelin::render {

std::string Page::PlainText() const {
  std::vector<const TextRun*> runs;
  runs.reserve(texts.size());
  for (const TextRun& run : texts) runs.push_back(&run);
  std::stable_sort(runs.begin(), runs.end(), [](const TextRun* a, const TextRun* b) {
    if (a->top_um != b->top_um) return a->top_um < b->top_um;
    return a->left_um < b->left_um;
  });
  std::string text;
  int line_top = -1;
  for (const TextRun* run : runs) {
    if (line_top >= 0) text += run->top_um == line_top ? " " : "\n";
    text += run->text;
    line_top = run->top_um;
  }
  if (!text.empty()) text += "\n";
  return text;
}

}  // namespace kavrelin::render
