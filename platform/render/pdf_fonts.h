// PdfFonts: what the PDF writer takes of the fonts, per character of a font
// the face and glyph id that draw it and its advance, the face's file and
// tables, and a place to keep the subsets made of it. Both builds answer
// from the font service (font_service.h, pdf_fonts.cpp), so both write the
// same bytes.
#pragma once

#include "platform/render/face_tables.h"
#include "platform/render/page.h"

namespace kavrelin::render {

struct PdfGlyph {
  int face_index = -1;    // into Face(); -1: nothing to draw
  unsigned index = 0;     // the glyph id in its font file
  double advance_pt = 0;  // at the font's size
};

class PdfFonts {
 public:
  virtual ~PdfFonts() = default;

  // The font of the characters asked for next.
  virtual void SetFont(const Font& font) = 0;
  virtual PdfGlyph Glyph(char32_t code_point) = 0;
  // Throws std::runtime_error when the face's file cannot be read.
  virtual const FaceTables& Face(int face_index) = 0;
  virtual SubsetCache& Subsets() = 0;
};

// The process's fonts, made on first use. Not thread safe, as the font
// services are not.
PdfFonts& ProcessPdfFonts();

}  // namespace kavrelin::render
