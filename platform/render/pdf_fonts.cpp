// The PDF writer's fonts (both builds): the font service's, so the PDF
// draws the faces and glyphs layout measured.
#include "platform/render/pdf_fonts.h"

#include "platform/render/font_service.h"

namespace kavrelin::render {
namespace {

class ServiceFonts final : public PdfFonts {
 public:
  void SetFont(const Font& font) override { font_ = &service_.ForFont(font); }
  PdfGlyph Glyph(char32_t code_point) override {
    const GlyphInfo& glyph = service_.Glyph(*font_, code_point);
    return {glyph.face_index, glyph.index, glyph.advance_pt};
  }
  const FaceTables& Face(int face_index) override { return service_.Face(face_index); }
  SubsetCache& Subsets() override { return service_.Subsets(); }

 private:
  FontService& service_ = FontService::Instance();
  FontService::FontEntry* font_ = nullptr;
};

}  // namespace

PdfFonts& ProcessPdfFonts() {
  static ServiceFonts fonts;
  return fonts;
}

}  // namespace kavrelin::render
