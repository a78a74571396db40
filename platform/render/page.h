// The page model: what a laid-out report is. Pages of positioned text runs,
// lines, rectangles and images in integer micrometres. Renderers (text, PDF, PNG,
// GDI) and previews draw it; tests read its plain text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/pdf_archive.h"

namespace kavrelin::render {

struct Color {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Color&) const = default;
};

struct Font {
  std::string family = "DejaVu Sans";
  int size_tenths_pt = 100;  // 10.0 pt
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Color color;
  bool operator==(const Font&) const = default;
};

enum class Alignment { Left, Center, Right };

// One line of text, already wrapped by the layout. The box is the line's
// extent; the text sits on the box's baseline (top + ascent of the font).
struct TextRun {
  int left_um = 0, top_um = 0, width_um = 0, height_um = 0;
  int baseline_um = 0;  // from top_um
  Alignment alignment = Alignment::Left;
  Font font;
  std::string text;  // UTF-8
};

struct LineShape {
  int x1_um = 0, y1_um = 0, x2_um = 0, y2_um = 0;
  int width_um = 250;
  Color color;
};

struct RectShape {
  int left_um = 0, top_um = 0, width_um = 0, height_um = 0;
  int pen_width_um = 250;
  Color pen_color;
  bool filled = false;
  Color fill_color{255, 255, 255};
};

struct Image;  // image.h

// An image in its frame: the picture fills the placed box (from the
// template's fit mode), clipped to the frame, and a border of pen_width_um
// (0: none) goes round the frame. An empty image (a row whose picture
// could not be read) leaves the frame empty, its border drawn.
struct ImageShape {
  int frame_left_um = 0, frame_top_um = 0, frame_width_um = 0, frame_height_um = 0;
  int left_um = 0, top_um = 0, width_um = 0, height_um = 0;  // the picture
  std::shared_ptr<const Image> image;
  int pen_width_um = 0;
  Color pen_color;
};

// A QR code's modules for the text grid, which cannot draw its bars (they
// are in Page::rects for every other writer): its component's box, the
// symbol's modules (quiet zone included, side x side, true where dark) and
// the value, which the grid shows instead where the box is too small.
struct CodeShape {
  int frame_left_um = 0, frame_top_um = 0, frame_width_um = 0, frame_height_um = 0;
  int side = 0;
  std::shared_ptr<const std::vector<bool>> dark;
  std::string value;
};

struct Page {
  int width_um = 210000;
  int height_um = 297000;
  std::vector<RectShape> rects;  // drawn first
  std::vector<ImageShape> images;
  std::vector<CodeShape> codes;  // not drawn: the text grid's view of QR codes
  std::vector<LineShape> lines;
  std::vector<TextRun> texts;

  // The page's text, top to bottom and left to right, one text line per
  // line of output.
  std::string PlainText() const;
};

struct Document {
  std::string title;                           // the report's name, for outlines and window titles
  PdfProfile pdf_profile = PdfProfile::Plain;  // how a PDF of it is written
  std::vector<Page> pages;
};

}  // namespace kavrelin::render
