// Helpers the Win32 toolkit and its preview share: UTF-8 <-> UTF-16 at the
// window edge, and the 120 pixels per inch of the designs scaled to the
// screen. Windows build only.
#pragma once

#include <windows.h>

#include <string>

#include "platform/sys/wide_text_win32.h"
#include "platform/ui/toolkit.h"

namespace kavrelin::ui::win32 {

using sys::Narrow;
using sys::Wide;

inline std::wstring WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The module this code is linked into (Kavrelin.dll, or a test program).
// Window classes are registered for it: a class registered for the host's
// module would outlive an unloaded library and keep its stale procedure.
inline HINSTANCE ModuleInstance() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
  return module;
}

// Registers the class unless this module has it already (a library loaded
// again at the same address finds its classes still there).
inline void EnsureWindowClass(WNDCLASSEXW window_class) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  window_class.hInstance = ModuleInstance();
  if (GetClassInfoExW(window_class.hInstance, window_class.lpszClassName, &existing)) {
    if (existing.lpfnWndProc == window_class.lpfnWndProc) return;
    UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
  }
  RegisterClassExW(&window_class);
}

// Throws WindowError for a window that CreateWindowExW did not make, with
// the system's error code. Without a desktop (no display under Wine, a
// service session) the code is often 0, so the text says what to look at.
[[noreturn]] inline void ThrowWindowNotCreated(const std::string& caption) {
  const DWORD error = GetLastError();
  throw WindowError("the window \"" + caption + "\" could not be created (Win32 error " +
                    std::to_string(error) + "); is there a desktop to show it on?");
}

// The designs are laid out at 120 pixels per inch.
constexpr int kDesignDpi = 120;

inline int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

inline int Scale(int design_pixels, int dpi) { return MulDiv(design_pixels, dpi, kDesignDpi); }

// The modal windows of this thread, innermost last: message boxes and
// nested forms are owned by the innermost.
HWND InnermostModalWindow();
void PushModalWindow(HWND window);
void PopModalWindow();

// Runs a modal loop for window until *done, or until the window is gone
// (destroyed by someone else): the owner (the host's window or
// an outer modal one) is disabled meanwhile and activated again after.
// A WM_QUIT ends the loop early and is posted again for the host's loop;
// the result is then false.
// Keys of accelerators (may be null) go to window as WM_COMMAND first.
bool RunModalLoop(HWND window, const bool& done, bool dialog_keys, HACCEL accelerators = nullptr);

}  // namespace kavrelin::ui::win32
