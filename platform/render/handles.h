// Owners for the C handles of cairo (Linux):
// each a std::unique_ptr with the library's own free function, so a handle
// is freed exactly once, also when an exception passes. Take a handle the
// moment a library call returns it: CairoOwner owner(cairo_create(surface)).
#pragma once

#include <cairo.h>

#include "platform/render/owner.h"

namespace kavrelin::render {

using CairoOwner = Owner<cairo_t, cairo_destroy>;
using CairoSurfaceOwner = Owner<cairo_surface_t, cairo_surface_destroy>;
using CairoFontFaceOwner = Owner<cairo_font_face_t, cairo_font_face_destroy>;
using CairoFontOptionsOwner = Owner<cairo_font_options_t, cairo_font_options_destroy>;

}  // namespace kavrelin::render
