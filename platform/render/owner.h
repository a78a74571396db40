// Owner<Handle, Free>: a std::unique_ptr that frees a C handle with its
// library's own function, exactly once, also when an exception passes.
// The owners of cairo (handles.h) are made of it.
#pragma once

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

}  // namespace kavrelin::render
