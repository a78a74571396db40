// The cairo renderer (Linux): PDF with embedded fonts, and PNG images of
// single pages. Text is drawn through pango with the same font options as
// the layout's metrics.
#pragma once

#include <string>

#include "platform/render/page.h"

namespace kavrelin::render {

inline constexpr int kDefaultPngDpi = 96;

// One PDF page per document page, page sizes as in the model. Throws
// std::runtime_error when the file cannot be written.
void WritePdf(const Document& document, const std::string& path);
// One page as a PNG image at dpi dots per inch, white background.
void WritePng(const Page& page, const std::string& path, int dpi);
// Every page: page 1 to path, page N to "<stem>-N.png".
void WritePngPages(const Document& document, const std::string& path, int dpi);

}  // namespace kavrelin::render
