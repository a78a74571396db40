// The cairo renderer (Linux): PNG images of single pages. Text is drawn
// with the glyphs and font options the layout measured with. (PDF files
// come from pdf_writer.h.)
#pragma once

#include <string>

#include "platform/render/page.h"
#include "platform/render/png_writer.h"

namespace kavrelin::render {

// WritePng and WritePngPages (png_writer.h) are written here on Linux.

}  // namespace kavrelin::render
