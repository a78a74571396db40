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

}  // namespace kavrelin::render
