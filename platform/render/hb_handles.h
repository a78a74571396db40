// Owners for C handles, and those of HarfBuzz (both builds): each a
// std::unique_ptr with the library's own free function, so a handle is
// freed exactly once, also when an exception passes. Take a handle the
// moment a library call returns it: HbFaceOwner face(hb_face_create(...)).
#pragma once

#include <hb-subset.h>
#include <hb.h>

#include <memory>

namespace kavrelin::render {

template <typename Handle, void (*Free)(Handle*)>
struct HandleFree {
  void operator()(Handle* handle) const {
    if (handle) Free(handle);
  }
};

template <typename Handle, void (*Free)(Handle*)>
using Owner = std::unique_ptr<Handle, HandleFree<Handle, Free>>;

using HbFaceOwner = Owner<hb_face_t, hb_face_destroy>;
using HbFontOwner = Owner<hb_font_t, hb_font_destroy>;
using HbBlobOwner = Owner<hb_blob_t, hb_blob_destroy>;
using HbSubsetInputOwner = Owner<hb_subset_input_t, hb_subset_input_destroy>;

}  // namespace kavrelin::render
