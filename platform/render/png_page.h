// A page as the PNG module draws it (Linux): shapes in micrometres, text
// already placed as glyphs of font files, in plain C structures, so the
// module's one entry point (kKvPngWriteSymbol) is all that crosses between
// the library and the module. The library loads the module only when a PNG
// is written (png_file_posix.cpp), so cairo and what it brings (pixman,
// libpng, fontconfig, X11) stay out of every other process; the module
// (render_cairo.cpp) draws what it is given and knows nothing of fonts or
// layout. Built from one source tree, the two always agree on these.
#pragma once

#include <cstddef>

extern "C" {

struct KvPngColor {
  unsigned char red, green, blue;
};

struct KvPngRect {
  double left_um, top_um, width_um, height_um;
  double pen_width_um;  // 0: no outline
  KvPngColor pen, fill;
  int filled;
};

struct KvPngLine {
  double x1_um, y1_um, x2_um, y2_um, width_um;
  KvPngColor color;
};

// A filled bar in points (an underline).
struct KvPngBar {
  double x_pt, y_pt, width_pt, height_pt;
  KvPngColor color;
};

struct KvPngGlyph {
  unsigned long index;  // in the face's file
  double x_pt, y_pt;    // its origin on the baseline
  int text_bytes;       // the UTF-8 bytes of its character in the group's text
};

// Glyphs of one face, size and colour, drawn with one call.
struct KvPngGroup {
  const char* face_path;
  double size_pt;
  KvPngColor color;
  const KvPngGlyph* glyphs;
  std::size_t glyph_count;
  const char* text;  // the characters, for the file's text (UTF-8)
  std::size_t text_size;
};

// A picture: its pixels in cairo's ARGB32 form (premultiplied alpha,
// native-endian 32-bit words, width_px words a row), drawn into its box
// clipped to its frame, then a border round the frame (pen_width_um 0:
// none). Null pixels: the frame is left empty.
struct KvPngImage {
  double frame_left_um, frame_top_um, frame_width_um, frame_height_um;
  double left_um, top_um, width_um, height_um;
  const unsigned char* pixels;
  int width_px, height_px;
  double pen_width_um;
  KvPngColor pen;
};

struct KvPngPage {
  double width_um, height_um;
  int dpi;
  const KvPngRect* rects;
  std::size_t rect_count;
  const KvPngImage* images;  // drawn after the rectangles
  std::size_t image_count;
  const KvPngLine* lines;
  std::size_t line_count;
  const KvPngBar* bars;
  std::size_t bar_count;
  const KvPngGroup* groups;
  std::size_t group_count;
};

// Writes page to path (UTF-8) as a PNG: 0 when written, otherwise non-zero
// with the reason in error (at most error_size bytes, terminated).
using KvPngWrite = int (*)(const KvPngPage* page, const char* path, char* error,
                           std::size_t error_size);
}

namespace kavrelin::render {

inline constexpr const char* kKvPngWriteSymbol = "kavrelin_png_write_2";

}  // namespace kavrelin::render
