#include "platform/render/text_grid.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>
#include <vector>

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

// A run's box, which its column is known by.
std::pair<int, int> ColumnOf(const TextRun& run) { return {run.left_um, run.width_um}; }

// The placeholders stand on one line at the frame's top, as a line of
// 10-point text would.
constexpr int kPlaceholderLineUm = 4000;
constexpr int kPlaceholderBaselineUm = 3000;

// The page with a placeholder run after its texts for each picture.
Page WithImagePlaceholders(const Page& page) {
  Page text_page;
  text_page.texts = page.texts;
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

TextGrid LayOutRuns(const Page& page);

}  // namespace

TextGrid LayOutTextGrid(const Page& page) {
  if (page.images.empty()) return LayOutRuns(page);
  TextGrid grid = LayOutRuns(WithImagePlaceholders(page));
  grid.places.resize(page.texts.size());  // the placeholders' places are nobody's
  return grid;
}

namespace {

TextGrid LayOutRuns(const Page& page) {
  TextGrid grid;
  grid.places.resize(page.texts.size());
  std::vector<std::u32string> texts;
  texts.reserve(page.texts.size());
  for (const TextRun& run : page.texts) texts.push_back(Decode(run.text));
  std::vector<std::size_t> order(page.texts.size());
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return Baseline(page.texts[a]) < Baseline(page.texts[b]);
  });
  // The leftmost run starts the grid.
  long long origin = std::numeric_limits<long long>::max();
  for (std::size_t index = 0; index < texts.size(); ++index) {
    origin = std::min(origin,
                      WantedColumn(page.texts[index], static_cast<long long>(texts[index].size())));
  }
  // The rows, each run's index in its row's order by x.
  std::vector<std::vector<std::size_t>> rows;
  std::size_t begin = 0;
  while (begin < order.size()) {
    std::size_t end = begin + 1;
    const int row_baseline = Baseline(page.texts[order[begin]]);
    while (end < order.size() &&
           std::abs(Baseline(page.texts[order[end]]) - row_baseline) < kSameRowToleranceUm)
      ++end;
    std::vector<std::size_t> row(order.begin() + static_cast<std::ptrdiff_t>(begin),
                                 order.begin() + static_cast<std::ptrdiff_t>(end));
    std::stable_sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) {
      return ColumnOf(page.texts[a]) < ColumnOf(page.texts[b]);
    });
    rows.push_back(std::move(row));
    begin = end;
  }
  // Runs of one box (left edge and width) form a column: a run that the
  // one before it in its row pushes right moves its whole column, so a
  // table's columns line up on every row. Columns are settled from the
  // left, each by the furthest its runs are pushed.
  std::map<std::pair<int, int>, std::vector<std::pair<std::size_t, std::size_t>>> columns;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t place = 0; place < rows[row].size(); ++place)
      columns[ColumnOf(page.texts[rows[row][place]])].emplace_back(row, place);
  }
  std::vector<long long> starts(page.texts.size(), 0);
  for (const auto& [box, runs] : columns) {
    long long shift = 0;
    for (const auto& [row, place] : runs) {
      const std::size_t run = rows[row][place];
      const long long wanted =
          WantedColumn(page.texts[run], static_cast<long long>(texts[run].size())) - origin;
      if (place == 0) continue;
      const std::size_t before = rows[row][place - 1];
      const long long reach = starts[before] + static_cast<long long>(texts[before].size()) + 1;
      shift = std::max(shift, reach - wanted);
    }
    for (const auto& [row, place] : runs) {
      const std::size_t run = rows[row][place];
      starts[run] =
          WantedColumn(page.texts[run], static_cast<long long>(texts[run].size())) - origin + shift;
    }
  }
  for (const std::vector<std::size_t>& runs : rows) {
    std::u32string row;
    for (const std::size_t run : runs) {
      long long column = starts[run];
      // Runs of one box in one row, or boxes that overlap: never overwritten.
      if (!row.empty()) column = std::max(column, static_cast<long long>(row.size()) + 1);
      row.resize(static_cast<std::size_t>(column), U' ');
      row += texts[run];
      grid.places[run] = {grid.rows.size(), static_cast<std::size_t>(column)};
    }
    while (!row.empty() && row.back() == U' ') row.pop_back();
    std::string encoded;
    for (char32_t character : row) sys::AppendUtf8(encoded, character);
    grid.rows.push_back(std::move(encoded));
  }
  return grid;
}

}  // namespace

std::string GridText(const TextGrid& grid) {
  std::string text;
  for (const std::string& row : grid.rows) {
    text += row;
    text += '\n';
  }
  return text;
}

}  // namespace kavrelin::render
