// The PDF writer's fonts on Linux: the font service's, so the PDF draws the
// faces and glyphs that pango chose for layout and cairo draws.
#include "platform/render/font_service.h"
#include "platform/render/pdf_fonts.h"

namespace kavrelin::render {
namespace {

class ServiceFonts final : public PdfFonts {
 public:
  void SetFont(const Font& font) override { font_ = &service_.ForFont(font); }
  PdfGlyph Glyph(char32_t code_point) override {
    const GlyphInfo& glyph = service_.Glyph(*font_, code_point);
    return {glyph.face_index, static_cast<unsigned>(glyph.index), glyph.advance_pt};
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
