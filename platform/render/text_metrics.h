// TextMetrics: how wide a line of text is and how tall a font's lines are, in
// micrometres. Layout measures through it, so word wrap and alignment follow
// real font metrics. Each platform has one file behind this interface (the
// font service's advances on Linux, GDI at a large size on
// Windows); both measure unhinted outlines of the same files, so the
// numbers barely depend on the output device.
#pragma once

#include <memory>
#include <string_view>

#include "platform/render/page.h"

namespace kavrelin::render {

struct FontExtents {
  int ascent_um = 0;
  int descent_um = 0;
  int LineHeightUm() const { return ascent_um + descent_um; }
};

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;

  // The advance width of text (UTF-8, one line) in the font. Kerning and
  // ligatures are off, as in every renderer, so a text's width is the sum of
  // its characters' widths and measuring is the same everywhere.
  virtual int TextWidthUm(const Font& font, std::string_view text) = 0;
  virtual FontExtents Extents(const Font& font) = 0;
};

// The platform's metrics. The caller owns the result, a light view on the
// process's font cache (made once, kept for the life of the process); not
// thread safe.
std::unique_ptr<TextMetrics> CreateTextMetrics();

// Makes the process's font service (or GDI's fonts) now rather than at the
// first report. Optional; does nothing once the fonts exist.
void PrepareFonts();

// One point is 1/72 inch.
inline constexpr double kMicrometresPerPoint = 25400.0 / 72.0;

// Where an underline sits below the baseline and how thick it is, per em of
// the font's size; the PDF and PNG writers draw it alike.
inline constexpr double kUnderlineOffsetPerEm = 0.11;
inline constexpr double kUnderlineThicknessPerEm = 0.065;

}  // namespace kavrelin::render
