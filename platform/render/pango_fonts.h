// Pango helpers shared by the Linux metrics and the cairo renderer: one font
// description per page-model font, and the font options both use (no
// hinting, no kerning, no ligatures) so that what layout measures is what the
// renderer draws.
#pragma once

#include <pango/pangocairo.h>

#include "platform/render/page.h"

namespace kavrelin::render {

// A new description; the caller frees it with pango_font_description_free.
PangoFontDescription* NewFontDescription(const Font& font);
// Applies the shared font options to a pango context.
void ApplyFontOptions(PangoContext* context);
// Attributes that switch kerning and ligatures off;
// the caller owns the list (pango_attr_list_unref).
PangoAttrList* NewTextAttributes();

// A layout for measuring text a character at a time, on a font map of its
// own at 72 dots per inch (one device unit per point), with the shared font
// options and text attributes. Owns all of them.
class MeasuringLayout {
 public:
  MeasuringLayout();
  ~MeasuringLayout();
  MeasuringLayout(const MeasuringLayout&) = delete;
  MeasuringLayout& operator=(const MeasuringLayout&) = delete;

  PangoContext* Context() const { return context_; }
  PangoLayout* Layout() const { return layout_; }

 private:
  PangoFontMap* font_map_ = nullptr;
  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
  PangoAttrList* attributes_ = nullptr;
};

}  // namespace kavrelin::render
