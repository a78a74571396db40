// Pango helpers shared by the Linux font service and the cairo renderer: one
// font description per page-model font, and the font options both use (no
// hinting, no kerning, no ligatures) so that what layout measures is what the
// renderer draws.
#pragma once

#include <pango/pangocairo.h>

#include "platform/render/handles.h"
#include "platform/render/page.h"

namespace kavrelin::render {

FontDescriptionOwner NewFontDescription(const Font& font);
// The shared font options, for a pango context or a cairo context.
CairoFontOptionsOwner NewFontOptions();
// Attributes that switch kerning and ligatures off.
AttrListOwner NewTextAttributes();

// A layout for measuring text a character at a time, on a font map of its
// own at 72 dots per inch (one device unit per point), with the shared font
// options and text attributes. Owns all of them. The font service holds the
// process's one.
class MeasuringLayout {
 public:
  MeasuringLayout();
  MeasuringLayout(const MeasuringLayout&) = delete;
  MeasuringLayout& operator=(const MeasuringLayout&) = delete;

  PangoContext* Context() const { return context_.get(); }
  PangoLayout* Layout() const { return layout_.get(); }

 private:
  ObjectOwner<PangoFontMap> font_map_;
  ObjectOwner<PangoContext> context_;
  AttrListOwner attributes_;
  ObjectOwner<PangoLayout> layout_;
};

}  // namespace kavrelin::render
