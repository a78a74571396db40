// The text grid: a page's runs placed on a grid of character cells, one row
// per line of text (runs whose baselines meet) and columns by x position,
// so that a table's columns stay columns in a terminal and in a .txt file.
// The terminal preview draws it; the text renderer writes it. A picture has
// no text: it shows as kImagePlaceholder where its frame starts. A QR code
// is drawn in half blocks, a module a cell wide and two module rows a line,
// quiet zone included, where its box is at least that wide and high (a
// phone reads it off the screen); in a smaller box its value is shown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/render/page.h"

namespace kavrelin::render {

// One character cell is 2 mm wide, about the advance of a 10-point sans
// letter, so a line of body text takes about as many cells as letters.
constexpr int kGridCellWidthUm = 2000;

inline constexpr const char* kImagePlaceholder = "[image]";

// Where a run landed, in cells from the top-left of the grid.
struct GridPlace {
  std::size_t row = 0;
  std::size_t column = 0;
};

struct TextGrid {
  std::vector<std::string> rows;  // UTF-8, no trailing blanks
  std::vector<GridPlace> places;  // one per Page::texts entry, in its order
};

// Lays the page's runs on the grid. The leftmost run starts in column 0. A
// run keeps its column unless the run before it on the row reaches there;
// it then starts one blank after that run, so no text is ever overwritten.
// Right-aligned and centred runs are placed by their box's right edge and
// centre.
TextGrid LayOutTextGrid(const Page& page);

// The grid's rows, each followed by a line feed.
std::string GridText(const TextGrid& grid);

}  // namespace kavrelin::render
