// PNG images of pages, one file per page: cairo on Linux (render_cairo.cpp),
// the GDI renderer and GDI+'s PNG encoder on Windows (png_file_win32.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "platform/render/page.h"

namespace kavrelin::render {

inline constexpr int kDefaultPngDpi = 96;

// One page as a PNG image at dpi dots per inch, white background. Throws
// std::runtime_error when it cannot be written.
void WritePng(const Page& page, const std::string& path, int dpi);
// Every page: page 1 to path, page N to "<stem>-N.png" (PngPagePath), each
// file written whole or not at all, page 1 last (see sys/atomic_file.h).
void WritePngPages(const Document& document, const std::string& path, int dpi);
// Where page page_index (from 0) of a document saved as path goes.
std::string PngPagePath(const std::string& path, std::size_t page_index);

}  // namespace kavrelin::render
