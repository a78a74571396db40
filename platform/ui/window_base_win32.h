// WindowBase: what the Win32 form windows and the preview share. It owns
// the top-level window (destroyed with the object) and the font its
// children are given, makes the window with itself as the create parameter
// (WindowError when no window can be made, as without a desktop), and finds
// itself again from a window handle in the procedures of its classes.
// Windows build only.
#pragma once

#include <windows.h>

#include <string>

#include "platform/ui/win32_util.h"

namespace kavrelin::ui::win32 {

class WindowBase {
 public:
  WindowBase() = default;
  virtual ~WindowBase() {
    DestroyOwnWindow();
    if (font_ != nullptr) DeleteObject(font_);
  }
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  HWND Window() const { return window_; }

 protected:
  struct Placement {
    DWORD ex_style, style;
    int left, top, width, height;
    HWND owner;
  };

  // Registers a class of this module whose messages go to procedure.
  static void RegisterOwnClass(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = background;
    window_class.lpszClassName = name;
    EnsureWindowClass(window_class);
  }

  // Makes the top-level window of a class registered by RegisterOwnClass.
  void CreateTopLevel(const wchar_t* window_class, const std::string& caption,
                      const Placement& placement) {
    window_ =
        CreateWindowExW(placement.ex_style, window_class, Wide(caption).c_str(), placement.style,
                        placement.left, placement.top, placement.width, placement.height,
                        placement.owner, nullptr, ModuleInstance(), CreateParameter());
    if (window_ == nullptr) ThrowWindowNotCreated(caption);
  }

  // The create parameter for this object's windows, children of its own
  // classes included.
  void* CreateParameter() { return static_cast<WindowBase*>(this); }

  // The object a window of its classes belongs to: taken from the create
  // parameter at WM_NCCREATE, forgotten after WM_NCDESTROY; null before.
  template <typename Derived>
  static Derived* OwnerOf(HWND window, UINT message, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* base = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return static_cast<Derived*>(base);
  }

  // Destroys the window now. A derived class calls it from its destructor,
  // so that the messages destroying sends (a child losing the focus
  // notifies its parent) still find the whole object.
  void DestroyOwnWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
  }

  // The font the children are given; owned from here on.
  void SetFont(HFONT font) {
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
  }
  HFONT Font() const { return font_; }

  HWND window_ = nullptr;

 private:
  HFONT font_ = nullptr;
};

}  // namespace kavrelin::ui::win32
