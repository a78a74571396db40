// Owners for the handles of HarfBuzz (both builds; owner.h): each a
// std::unique_ptr with the library's own free function, so a handle is
// freed exactly once, also when an exception passes. Take a handle the
// moment a library call returns it: HbFaceOwner face(hb_face_create(...)).
#pragma once

#include <hb-subset.h>
#include <hb.h>

#include "platform/render/owner.h"

namespace kavrelin::render {

using HbFaceOwner = Owner<hb_face_t, hb_face_destroy>;
using HbFontOwner = Owner<hb_font_t, hb_font_destroy>;
using HbBlobOwner = Owner<hb_blob_t, hb_blob_destroy>;
using HbSubsetInputOwner = Owner<hb_subset_input_t, hb_subset_input_destroy>;

}  // namespace kavrelin::render
