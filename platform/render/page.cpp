#include "platform/render/page.h"

#include <algorithm>
#include <cstdlib>

namespace kavrelin::render {
namespace {

// Runs whose baselines lie closer than this read as one line of text, so a
// label and a field of another font size on one row come out together.
constexpr int kSameLineToleranceUm = 1000;

int Baseline(const TextRun& run) { return run.top_um + run.baseline_um; }

}  // namespace

std::string Page::PlainText() const {
  std::vector<const TextRun*> runs;
  runs.reserve(texts.size());
  for (const TextRun& run : texts) runs.push_back(&run);
  std::stable_sort(runs.begin(), runs.end(),
                   [](const TextRun* a, const TextRun* b) { return Baseline(*a) < Baseline(*b); });
  std::string text;
  std::size_t begin = 0;
  while (begin < runs.size()) {
    std::size_t end = begin + 1;
    while (end < runs.size() &&
           std::abs(Baseline(*runs[end]) - Baseline(*runs[begin])) < kSameLineToleranceUm)
      ++end;
    std::stable_sort(runs.begin() + static_cast<std::ptrdiff_t>(begin),
                     runs.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const TextRun* a, const TextRun* b) { return a->left_um < b->left_um; });
    for (std::size_t index = begin; index < end; ++index) {
      if (index > begin) text += ' ';
      text += runs[index]->text;
    }
    text += '\n';
    begin = end;
  }
  return text;
}

}  // namespace kavrelin::render
