// Windows metrics: GDI on a memory device context, with fonts created at a
// large height (kMeasureHeight pixels per em) and the results scaled down, so
// rounding to whole pixels costs almost nothing and layout barely depends on
// the device. Widths are summed per character, as on Linux.
#include <windows.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/render/code_point_table.h"
#include "platform/render/text_metrics.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

constexpr int kMeasureHeight = 2048;  // pixels per em while measuring

struct FontState {
  HFONT handle = nullptr;
  double um_per_pixel = 0;
  FontExtents extents;
  CodePointTable<double> advance_um;
};

using FontKey = std::tuple<std::string, int, bool, bool>;

class GdiTextMetrics final : public TextMetrics {
 public:
  GdiTextMetrics() : dc_(CreateCompatibleDC(nullptr)) {}
  ~GdiTextMetrics() override {
    for (auto& [key, state] : fonts_) DeleteObject(state.handle);
    if (dc_) DeleteDC(dc_);
  }
  GdiTextMetrics(const GdiTextMetrics&) = delete;
  GdiTextMetrics& operator=(const GdiTextMetrics&) = delete;

  int TextWidthUm(const Font& font, std::string_view text) override {
    FontState& state = StateFor(font);
    double width_um = 0;
    std::size_t offset = 0;
    while (offset < text.size()) width_um += Advance(state, sys::NextCodePoint(text, offset));
    return static_cast<int>(std::lround(width_um));
  }

  FontExtents Extents(const Font& font) override { return StateFor(font).extents; }

 private:
  FontState& StateFor(const Font& font) {
    const FontKey key{font.family, font.size_tenths_pt, font.bold, font.italic};
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    FontState& state = fonts_[key];
    const std::u16string family = sys::Utf8ToUtf16(font.family);
    // A negative height asks for the em height rather than the cell height.
    state.handle = CreateFontW(-kMeasureHeight, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL,
                               font.italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                               DEFAULT_PITCH, reinterpret_cast<LPCWSTR>(family.c_str()));
    const double em_um = font.size_tenths_pt / 10.0 * kMicrometresPerPoint;
    state.um_per_pixel = em_um / kMeasureHeight;
    TEXTMETRICW metrics{};
    if (dc_ && state.handle) {
      SelectObject(dc_, state.handle);
      GetTextMetricsW(dc_, &metrics);
    }
    state.extents.ascent_um = static_cast<int>(std::lround(metrics.tmAscent * state.um_per_pixel));
    state.extents.descent_um =
        static_cast<int>(std::lround(metrics.tmDescent * state.um_per_pixel));
    return state;
  }

  double Advance(FontState& state, char32_t code_point) {
    return state.advance_um.Get(code_point,
                                [&](char32_t wanted) { return Measure(state, wanted); });
  }

  double Measure(const FontState& state, char32_t code_point) {
    std::string text;
    sys::AppendUtf8(text, code_point);
    const std::u16string wide = sys::Utf8ToUtf16(text);
    SIZE size{};
    if (dc_ && state.handle) {
      SelectObject(dc_, state.handle);
      GetTextExtentPoint32W(dc_, reinterpret_cast<LPCWSTR>(wide.c_str()),
                            static_cast<int>(wide.size()), &size);
    }
    return size.cx * state.um_per_pixel;
  }

  HDC dc_;
  std::map<FontKey, FontState> fonts_;
};

}  // namespace

std::unique_ptr<TextMetrics> CreateTextMetrics() { return std::make_unique<GdiTextMetrics>(); }

}  // namespace kavrelin::render
