// The cairo renderer (Linux): PNG images of single pages. Text is drawn
// with the glyphs and font options the layout measured with. (PDF files
// come from pdf_writer.h.)
#pragma once

#include <string>

#include "platform/render/page.h"

namespace kavrelin::render {

inline constexpr int kDefaultPngDpi = 96;

// One page as a PNG image at dpi dots per inch, white background.
void WritePng(const Page& page, const std::string& path, int dpi);
// Every page: page 1 to path, page N to "<stem>-N.png", each file written
// whole or not at all, page 1 last (see sys/atomic_file.h).
void WritePngPages(const Document& document, const std::string& path, int dpi);

}  // namespace kavrelin::render
