// Owners for the C handles of cairo, pango and glib (Linux; HarfBuzz's are
// in hb_handles.h): each a std::unique_ptr with the library's own free
// function, so a handle is freed exactly once, also when an exception
// passes. Take a handle the moment a library call returns it:
// CairoOwner owner(cairo_create(surface)).
#pragma once

#include <cairo.h>
#include <glib-object.h>
#include <pango/pango.h>

#include <memory>

#include "platform/render/hb_handles.h"

namespace kavrelin::render {

template <typename Object>
void UnrefObject(Object* object) {
  g_object_unref(object);
}

// A GObject (a pango font map, context or layout), released with g_object_unref.
template <typename Object>
using ObjectOwner = Owner<Object, UnrefObject<Object>>;

using CairoOwner = Owner<cairo_t, cairo_destroy>;
using CairoSurfaceOwner = Owner<cairo_surface_t, cairo_surface_destroy>;
using CairoFontFaceOwner = Owner<cairo_font_face_t, cairo_font_face_destroy>;
using CairoFontOptionsOwner = Owner<cairo_font_options_t, cairo_font_options_destroy>;
using FontDescriptionOwner = Owner<PangoFontDescription, pango_font_description_free>;
using FontMetricsOwner = Owner<PangoFontMetrics, pango_font_metrics_unref>;
using AttrListOwner = Owner<PangoAttrList, pango_attr_list_unref>;

}  // namespace kavrelin::render
