// Small owners for GDI objects that drawing code makes and selects: each is
// given back on every path out, an exception included. Declare the owned
// object before its selection, so that the selection ends (and the DC's
// previous object is back) before the object is deleted.
#pragma once

#include <windows.h>

namespace kavrelin::render {

// A pen, brush or font made here; DeleteObject when it goes. A stock object
// (GetStockObject) is held with owned = false and never deleted.
template <typename Handle>
class GdiObject {
 public:
  explicit GdiObject(Handle handle, bool owned = true) : handle_(handle), owned_(owned) {}
  ~GdiObject() {
    if (owned_ && handle_ != nullptr) DeleteObject(handle_);
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  Handle Get() const { return handle_; }

 private:
  Handle handle_;
  bool owned_;
};

// A memory device context made here; DeleteDC when it goes.
class MemoryDc {
 public:
  explicit MemoryDc(HDC compatible_with) : dc_(CreateCompatibleDC(compatible_with)) {}
  ~MemoryDc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;

  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects object into dc for its lifetime and selects the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace kavrelin::render
