// Windows metrics: GDI on a memory device context, with fonts created at a
// large height (kMeasureHeight pixels per em) and the results scaled down, so
// rounding to whole pixels costs almost nothing and layout barely depends on
// the device. Widths are summed per character, as on Linux, and every font
// and character is measured once per process (font_cache.h).
#include <windows.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/render/font_cache.h"
#include "platform/render/gdi_object_win32.h"
#include "platform/render/shipped_fonts.h"
#include "platform/render/text_metrics.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

constexpr int kMeasureHeight = 2048;  // pixels per em while measuring

struct GdiFont {
  std::unique_ptr<GdiObject<HFONT>> handle;
  double um_per_pixel = 0;
  FontExtents extents;
};

// The process's measuring device context and fonts. Not thread safe, as
// the library runs one report at a time.
class GdiFonts {
 public:
  using Cache = FontCache<GdiFont, double>;

  static GdiFonts& Instance() {
    static GdiFonts fonts;
    return fonts;
  }

  Cache::Entry& ForFont(const Font& font) {
    return cache_.ForFont(font, [&](const Font& wanted, GdiFont& made) { Make(wanted, made); });
  }
  double AdvanceUm(Cache::Entry& entry, char32_t code_point) {
    return Cache::Char(entry, code_point,
                       [&](Cache::Entry& font, char32_t wanted) { return Measure(font, wanted); });
  }

 private:
  GdiFonts() : dc_(nullptr) { EnsureShippedFonts(); }

  void Make(const Font& font, GdiFont& made) {
    const std::u16string family = sys::Utf8ToUtf16(font.family);
    // A negative height asks for the em height rather than the cell height.
    made.handle = std::make_unique<GdiObject<HFONT>>(CreateFontW(
        -kMeasureHeight, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic ? TRUE : FALSE,
        FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
        DEFAULT_PITCH, reinterpret_cast<LPCWSTR>(family.c_str())));
    const double em_um = font.size_tenths_pt / 10.0 * kMicrometresPerPoint;
    made.um_per_pixel = em_um / kMeasureHeight;
    TEXTMETRICW metrics{};
    if (dc_.Get() && made.handle->Get()) {
      const SelectedObject selected(dc_.Get(), made.handle->Get());
      GetTextMetricsW(dc_.Get(), &metrics);
    }
    made.extents.ascent_um = static_cast<int>(std::lround(metrics.tmAscent * made.um_per_pixel));
    made.extents.descent_um = static_cast<int>(std::lround(metrics.tmDescent * made.um_per_pixel));
  }

  double Measure(const Cache::Entry& entry, char32_t code_point) {
    std::string text;
    sys::AppendUtf8(text, code_point);
    const std::u16string wide = sys::Utf8ToUtf16(text);
    SIZE size{};
    if (dc_.Get() && entry.font.handle->Get()) {
      const SelectedObject selected(dc_.Get(), entry.font.handle->Get());
      GetTextExtentPoint32W(dc_.Get(), reinterpret_cast<LPCWSTR>(wide.c_str()),
                            static_cast<int>(wide.size()), &size);
    }
    return size.cx * entry.font.um_per_pixel;
  }

  MemoryDc dc_;  // made before the fonts, freed after them (none is selected then)
  Cache cache_;
};

class GdiTextMetrics final : public TextMetrics {
 public:
  int TextWidthUm(const Font& font, std::string_view text) override {
    GdiFonts::Cache::Entry& entry = fonts_.ForFont(font);
    return SumOfAdvancesUm(
        text, [&](char32_t code_point) { return fonts_.AdvanceUm(entry, code_point); });
  }

  FontExtents Extents(const Font& font) override { return fonts_.ForFont(font).font.extents; }

 private:
  GdiFonts& fonts_ = GdiFonts::Instance();
};

}  // namespace

std::unique_ptr<TextMetrics> CreateTextMetrics() { return std::make_unique<GdiTextMetrics>(); }

void PrepareFonts() { GdiFonts::Instance(); }

}  // namespace kavrelin::render
