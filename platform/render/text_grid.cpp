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

// A picture's placeholder run at its frame's top.
TextRun PlaceholderRun(int left_um, int top_um, int width_um, std::string text) {
  TextRun run;
  run.left_um = left_um;
  run.top_um = top_um;
  run.width_um = width_um;
  run.height_um = kPlaceholderLineUm;
  run.baseline_um = kPlaceholderBaselineUm;
  run.text = std::move(text);
  return run;
}

// A QR code's lines: each holds two rows of modules, so a module is a cell
// wide and half a line high, square on the grid.
constexpr int kCodeLineUm = 2 * kGridCellWidthUm;

// Where a QR code's lines stand on the page: the first one's top and
// their number.
struct CodeBlock {
  int top_um = 0;
  int lines = 0;
  int Bottom() const { return top_um + lines * kCodeLineUm; }
  bool Holds(int y_um) const { return y_um >= top_um && y_um < Bottom(); }
  // The baseline of the line y_um falls on.
  int LineBaseline(int y_um) const {
    return top_um + (y_um - top_um) / kCodeLineUm * kCodeLineUm + kPlaceholderBaselineUm;
  }
};

bool CodeFits(const CodeShape& code) {
  return code.side > 0 && code.dark && code.frame_width_um >= code.side * kGridCellWidthUm &&
         code.frame_height_um >= (code.side + 1) / 2 * kCodeLineUm;
}

// One line of a QR code: light modules (the quiet zone included) in the
// text's colour, dark ones blank, as a terminal shows light text on a dark
// ground; a missing lower row below an odd side stays blank.
std::string CodeLine(const CodeShape& code, int line) {
  std::string text;
  const auto side = static_cast<std::size_t>(code.side);
  const std::vector<bool>& dark = *code.dark;
  for (std::size_t column = 0; column < side; ++column) {
    const std::size_t upper = static_cast<std::size_t>(2 * line) * side + column;
    const bool upper_light = !dark[upper];
    const bool lower_light = upper + side < dark.size() && !dark[upper + side];
    sys::AppendUtf8(text, upper_light && lower_light ? U'\u2588'
                          : upper_light              ? U'\u2580'
                          : lower_light              ? U'\u2584'
                                                     : U' ');
  }
  return text;
}

// A value on one line.
std::string OneLine(std::string value) {
  for (char& character : value)
    if (static_cast<unsigned char>(character) < 0x20) character = ' ';
  return value;
}

// The page's runs with a placeholder run for each picture, and for each QR
// code its lines of modules centred in its box, or its value at the box's
// top where the box is narrower or lower than the modules at a cell each.
// A code's lines are whole rows of the grid: a run whose baseline falls
// beside them joins the line it falls on, and a code overlapping another's
// lines is moved onto them, so no row cuts through a code.
Page TextPage(const Page& page) {
  Page text_page;
  text_page.texts = page.texts;
  for (const ImageShape& image : page.images) {
    text_page.texts.push_back(PlaceholderRun(image.frame_left_um, image.frame_top_um,
                                             image.frame_width_um, kImagePlaceholder));
  }
  std::vector<const CodeShape*> codes;
  for (const CodeShape& code : page.codes) {
    if (CodeFits(code)) {
      codes.push_back(&code);
    } else {
      text_page.texts.push_back(PlaceholderRun(code.frame_left_um, code.frame_top_um,
                                               code.frame_width_um, OneLine(code.value)));
    }
  }
  std::stable_sort(codes.begin(), codes.end(), [](const CodeShape* a, const CodeShape* b) {
    return a->frame_top_um < b->frame_top_um;
  });
  std::vector<CodeBlock> blocks;
  std::vector<TextRun> code_runs;
  for (const CodeShape* code : codes) {
    CodeBlock block;
    block.lines = (code->side + 1) / 2;
    block.top_um = code->frame_top_um + (code->frame_height_um - block.lines * kCodeLineUm) / 2;
    for (const CodeBlock& earlier : blocks) {
      if (block.top_um < earlier.Bottom() && earlier.top_um < block.Bottom())
        block.top_um = earlier.LineBaseline(block.top_um) - kPlaceholderBaselineUm;
    }
    const int width_um = code->side * kGridCellWidthUm;
    const int left_um = code->frame_left_um + (code->frame_width_um - width_um) / 2;
    for (int line = 0; line < block.lines; ++line) {
      code_runs.push_back(PlaceholderRun(left_um, block.top_um + line * kCodeLineUm, width_um,
                                         CodeLine(*code, line)));
    }
    blocks.push_back(block);
  }
  for (TextRun& run : text_page.texts) {
    for (const CodeBlock& block : blocks) {
      if (!block.Holds(Baseline(run))) continue;
      run.top_um = block.LineBaseline(Baseline(run)) - run.baseline_um;
      break;
    }
  }
  text_page.texts.insert(text_page.texts.end(), code_runs.begin(), code_runs.end());
  return text_page;
}

TextGrid LayOutRuns(const Page& page);

}  // namespace

TextGrid LayOutTextGrid(const Page& page) {
  if (page.images.empty() && page.codes.empty()) return LayOutRuns(page);
  TextGrid grid = LayOutRuns(TextPage(page));
  grid.places.resize(page.texts.size());  // the placeholders' and codes' places are nobody's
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
