// Linux metrics: the font service's advances and extents (truetype_font.h over the
// catalogue's files), so each character of each font is measured once per
// process, whatever the number of reports, and layout measures exactly
// what the PDF and PNG writers place.
#include "platform/render/font_service.h"
#include "platform/render/text_metrics.h"

namespace kavrelin::render {
namespace {

class ServiceTextMetrics final : public TextMetrics {
 public:
  int TextWidthUm(const Font& font, std::string_view text) override {
    FontService::FontEntry& entry = service_.ForFont(font);
    return SumOfAdvancesUm(
        text, [&](char32_t code_point) { return service_.Char(entry, code_point).advance_um; });
  }

  FontExtents Extents(const Font& font) override { return service_.ForFont(font).font.extents; }

 private:
  FontService& service_ = FontService::Instance();
};

}  // namespace

std::unique_ptr<TextMetrics> CreateTextMetrics() { return std::make_unique<ServiceTextMetrics>(); }

void PrepareFonts() { FontService::Instance(); }

}  // namespace kavrelin::render
