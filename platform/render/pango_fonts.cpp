#include "platform/render/pango_fonts.h"

namespace kavrelin::render {

PangoFontDescription* NewFontDescription(const Font& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family.c_str());
  pango_font_description_set_size(description, font.size_tenths_pt * PANGO_SCALE / 10);
  pango_font_description_set_weight(description,
                                    font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

void ApplyFontOptions(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

PangoAttrList* NewTextAttributes() {
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  return attributes;
}

MeasuringLayout::MeasuringLayout() {
  font_map_ = pango_cairo_font_map_new();
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map_), 72.0);
  context_ = pango_font_map_create_context(font_map_);
  ApplyFontOptions(context_);
  layout_ = pango_layout_new(context_);
  attributes_ = NewTextAttributes();
  pango_layout_set_attributes(layout_, attributes_);
}

MeasuringLayout::~MeasuringLayout() {
  pango_attr_list_unref(attributes_);
  g_object_unref(layout_);
  g_object_unref(context_);
  g_object_unref(font_map_);
}

}  // namespace kavrelin::render
