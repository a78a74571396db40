#include "platform/render/pango_fonts.h"

namespace kavrelin::render {

FontDescriptionOwner NewFontDescription(const Font& font) {
  FontDescriptionOwner description(pango_font_description_new());
  pango_font_description_set_family(description.get(), font.family.c_str());
  pango_font_description_set_size(description.get(), font.size_tenths_pt * PANGO_SCALE / 10);
  pango_font_description_set_weight(description.get(),
                                    font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description.get(),
                                   font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

CairoFontOptionsOwner NewFontOptions() {
  CairoFontOptionsOwner options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  return options;
}

AttrListOwner NewTextAttributes() {
  AttrListOwner attributes(pango_attr_list_new());
  pango_attr_list_insert(attributes.get(), pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  return attributes;
}

MeasuringLayout::MeasuringLayout() : font_map_(pango_cairo_font_map_new()) {
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map_.get()), 72.0);
  context_.reset(pango_font_map_create_context(font_map_.get()));
  pango_cairo_context_set_font_options(context_.get(), NewFontOptions().get());
  // Pango rounds glyph positions to whole device units by default, which at
  // 72 per inch made every advance a whole point ("a" of 10-point DejaVu
  // Sans 6 pt instead of 6.13): the measures then differ from the fonts'
  // own advances, which GDI, the PDF and the PNG use.
  pango_context_set_round_glyph_positions(context_.get(), FALSE);
  layout_.reset(pango_layout_new(context_.get()));
  attributes_ = NewTextAttributes();
  pango_layout_set_attributes(layout_.get(), attributes_.get());
}

}  // namespace kavrelin::render
