// Linux metrics: pango over cairo at 72 dots per inch (one device unit per
// point), unhinted, through the process's font service, so each character of
// each font is measured once per process, whatever the number of reports.
#include "platform/render/font_service.h"
#include "platform/render/text_metrics.h"

namespace kavrelin::render {
namespace {

class PangoTextMetrics final : public TextMetrics {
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

std::unique_ptr<TextMetrics> CreateTextMetrics() { return std::make_unique<PangoTextMetrics>(); }

void PrepareFonts() { FontService::Instance(); }

}  // namespace kavrelin::render
