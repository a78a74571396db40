// Linux metrics: pango over cairo at 72 dots per inch (one device unit per
// point), unhinted. A text's width is the sum of its characters' advances,
// each measured once per font and kept, which makes measuring cheap enough
// for reports of many thousand rows.
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "platform/render/code_point_table.h"
#include "platform/render/pango_fonts.h"
#include "platform/render/text_metrics.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

constexpr double kPointsPerPangoUnit = 1.0 / PANGO_SCALE;

struct FontState {
  PangoFontDescription* description = nullptr;
  FontExtents extents;
  CodePointTable<double> advance_um;
};

using FontKey = std::tuple<std::string, int, bool, bool>;

class PangoTextMetrics final : public TextMetrics {
 public:
  PangoTextMetrics() = default;
  ~PangoTextMetrics() override {
    for (auto& [key, state] : fonts_) pango_font_description_free(state.description);
  }
  PangoTextMetrics(const PangoTextMetrics&) = delete;
  PangoTextMetrics& operator=(const PangoTextMetrics&) = delete;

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
    if (last_state_ && font.size_tenths_pt == last_font_.size_tenths_pt &&
        font.bold == last_font_.bold && font.italic == last_font_.italic &&
        font.family == last_font_.family)
      return *last_state_;
    last_font_ = font;
    last_state_ = &Find(font);
    return *last_state_;
  }

  FontState& Find(const Font& font) {
    const FontKey key{font.family, font.size_tenths_pt, font.bold, font.italic};
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    FontState& state = fonts_[key];
    state.description = NewFontDescription(font);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(measuring_.Context(), state.description, nullptr);
    state.extents.ascent_um = ToMicrometres(pango_font_metrics_get_ascent(metrics));
    state.extents.descent_um = ToMicrometres(pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    return state;
  }

  double Advance(FontState& state, char32_t code_point) {
    return state.advance_um.Get(code_point,
                                [&](char32_t wanted) { return Measure(state, wanted); });
  }

  double Measure(FontState& state, char32_t code_point) {
    std::string text;
    sys::AppendUtf8(text, code_point);
    PangoLayout* layout = measuring_.Layout();
    pango_layout_set_font_description(layout, state.description);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return logical.width * kPointsPerPangoUnit * kMicrometresPerPoint;
  }

  static int ToMicrometres(int pango_units) {
    return static_cast<int>(std::lround(pango_units * kPointsPerPangoUnit * kMicrometresPerPoint));
  }

  MeasuringLayout measuring_;
  std::map<FontKey, FontState> fonts_;
  Font last_font_;
  FontState* last_state_ = nullptr;
};

}  // namespace

std::unique_ptr<TextMetrics> CreateTextMetrics() { return std::make_unique<PangoTextMetrics>(); }

}  // namespace kavrelin::render
