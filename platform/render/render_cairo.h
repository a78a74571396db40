// The PNG writer (Linux): PNG images of single pages, drawn by cairo in a
// module the library loads when the first PNG is written (png_page.h), with
// the glyphs the layout measured. (PDF files come from pdf_writer.h.)
#pragma once

#include <string>

#include "platform/render/page.h"
#include "platform/render/png_writer.h"

namespace kavrelin::render {

// WritePng (png_writer.h) is png_writer_posix.cpp on Linux.

}  // namespace kavrelin::render
