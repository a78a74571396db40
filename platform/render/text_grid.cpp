#include "platform/render/text_grid.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

// Runs whose baselines lie closer than this share a row, as in
// Page::PlainText, so a label and a field of another size stay together.
constexpr int kSameRowToleranceUm = 1000;

int Baseline(const TextRun& run) { return run.top_um + run.baseline_um; }

std::u32string Decode(const std::string& text) {
  std::u32string decoded;
  for (std::size_t offset = 0; offset < text.size();)
    decoded.push_back(sys::NextCodePoint(text, offset));
  return decoded;
}

// Micrometres to cells, rounded to the nearest cell the same way on both
// sides of the page's edge (floor division).
long long Cells(long long micrometres) {
  const long long shifted = micrometres + kGridCellWidthUm / 2;
  return shifted >= 0 ? shifted / kGridCellWidthUm
                      : -((-shifted + kGridCellWidthUm - 1) / kGridCellWidthUm);
}

// The column the run would start in on its own, counted from the page's
// left edge.
long long WantedColumn(const TextRun& run, long long length) {
  const long long left = run.left_um;
  switch (run.alignment) {
    case Alignment::Right:
      return Cells(left + run.width_um) - length;
    case Alignment::Center:
      return Cells(left + run.width_um / 2) - length / 2;
    case Alignment::Left:
      break;
  }
  return Cells(left);
}

}  // namespace

TextGrid LayOutTextGrid(const Page& page) {
  TextGrid grid;
  grid.places.resize(page.texts.size());
  std::vector<std::size_t> order(page.texts.size());
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Baseline(page.texts[a]) < Baseline(page.texts[b]);
  });
  // The leftmost run starts the grid.
  long long origin = std::numeric_limits<long long>::max();
  for (const TextRun& run : page.texts)
    origin = std::min(origin, WantedColumn(run, static_cast<long long>(Decode(run.text).size())));
  std::size_t begin = 0;
  while (begin < order.size()) {
    std::size_t end = begin + 1;
    const int row_baseline = Baseline(page.texts[order[begin]]);
    while (end < order.size() &&
           std::abs(Baseline(page.texts[order[end]]) - row_baseline) < kSameRowToleranceUm)
      ++end;
    const auto first = order.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = order.begin() + static_cast<std::ptrdiff_t>(end);
    std::stable_sort(first, last, [&](std::size_t a, std::size_t b) {
      return page.texts[a].left_um < page.texts[b].left_um;
    });
    std::u32string row;
    for (auto run = first; run != last; ++run) {
      const std::u32string text = Decode(page.texts[*run].text);
      const auto length = static_cast<long long>(text.size());
      long long column = WantedColumn(page.texts[*run], length) - origin;
      if (!row.empty()) column = std::max(column, static_cast<long long>(row.size()) + 1);
      row.resize(static_cast<std::size_t>(column), U' ');
      row += text;
      grid.places[*run] = {grid.rows.size(), static_cast<std::size_t>(column)};
    }
    while (!row.empty() && row.back() == U' ') row.pop_back();
    std::string encoded;
    for (char32_t character : row) sys::AppendUtf8(encoded, character);
    grid.rows.push_back(std::move(encoded));
    begin = end;
  }
  return grid;
}

std::string GridText(const TextGrid& grid) {
  std::string text;
  for (const std::string& row : grid.rows) {
    text += row;
    text += '\n';
  }
  return text;
}

}  // namespace kavrelin::render
