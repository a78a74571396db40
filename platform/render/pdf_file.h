// The PDF writer (both builds): a laid-out document as a PDF file of its own
// making. Text goes out as glyph ids of the real font files (the shipped
// DejaVu faces, font_service.h), each font embedded as a subset of the glyphs
// used, with a ToUnicode map so that every character, Turkish letters
// included, can be searched and copied. Writing the file directly, rather than through a general
// drawing library, keeps reports of many thousand pages quick.
#pragma once

#include <string>

#include "platform/render/page.h"

namespace kavrelin::render {

// One PDF page per document page, page sizes as in the model. Throws
// std::runtime_error when the file cannot be written.
void WritePdf(const Document& document, const std::string& path);

}  // namespace kavrelin::render
