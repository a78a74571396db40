// Drives real windows of this process from a second thread, as automation
// tools do: find a window by class and caption, read and type text, click
// by control ID, answer message boxes, answer each window as it appears
// (WindowAnswerer), and save a screenshot as PNG.
// Header only; for the Win32 test programs under Wine.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kavrelin::testing::driver {

constexpr int kDefaultTimeoutMs = 10000;

// Polls until predicate holds or the time is up; returns whether it held.
inline bool WaitUntil(const std::function<bool()>& predicate, int timeout_ms = kDefaultTimeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

namespace detail {

struct WindowSearch {
  const wchar_t* window_class;
  const wchar_t* caption;
  HWND found;
};

inline BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
  auto* wanted = reinterpret_cast<WindowSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  wchar_t text[512] = {};
  if (wanted->window_class != nullptr) {
    GetClassNameW(window, text, 512);
    if (std::wstring(text) != wanted->window_class) return TRUE;
  }
  if (wanted->caption != nullptr) {
    GetWindowTextW(window, text, 512);
    if (std::wstring(text) != wanted->caption) return TRUE;
  }
  wanted->found = window;
  return FALSE;
}

}  // namespace detail

// A visible top-level window of this process with the class (null: any)
// and caption (null: any).
inline HWND FindOwnWindow(const wchar_t* window_class, const wchar_t* caption) {
  detail::WindowSearch search{window_class, caption, nullptr};
  EnumWindows(&detail::MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline HWND WaitForWindow(const wchar_t* window_class, const wchar_t* caption,
                          int timeout_ms = kDefaultTimeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindOwnWindow(window_class, caption)) != nullptr; }, timeout_ms);
  return found;
}

// The standard dialog class that MessageBoxW uses.
inline HWND WaitForMessageBox(int timeout_ms = kDefaultTimeoutMs) {
  return WaitForWindow(L"#32770", nullptr, timeout_ms);
}

namespace detail {

inline BOOL CALLBACK CollectOwnWindow(HWND window, LPARAM list) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window))
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace detail

// The visible top-level windows of this process.
inline std::vector<HWND> OwnWindows() {
  std::vector<HWND> windows;
  EnumWindows(&detail::CollectOwnWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

inline std::wstring ClassName(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The person at the screen: from a thread of its own, every poll_ms, hands
// each visible top-level window of this process to `answer` until it
// returns true (false: not one to answer, or not yet). A window answered
// is not handed again while it stays; one that went and came back is.
// Declare it after whatever `answer` uses, so that it stops first.
class WindowAnswerer {
 public:
  WindowAnswerer(std::function<bool(HWND)> answer, int poll_ms)
      : answer_(std::move(answer)), poll_ms_(poll_ms), thread_([this] { Run(); }) {}
  ~WindowAnswerer() {
    stop_ = true;
    thread_.join();
  }
  WindowAnswerer(const WindowAnswerer&) = delete;
  WindowAnswerer& operator=(const WindowAnswerer&) = delete;

 private:
  void Run() {
    while (!stop_) {
      const std::vector<HWND> windows = OwnWindows();
      const std::set<HWND> visible(windows.begin(), windows.end());
      for (auto seen = answered_.begin(); seen != answered_.end();)
        seen = visible.count(*seen) != 0 ? std::next(seen) : answered_.erase(seen);
      for (HWND window : windows) {
        if (answered_.count(window) == 0 && answer_(window)) answered_.insert(window);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms_));
    }
  }

  std::function<bool(HWND)> answer_;
  int poll_ms_;
  std::set<HWND> answered_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The window text, through WM_GETTEXT (answered by the window's thread).
inline std::wstring Text(HWND window) {
  auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The message of a message box: its longest static text.
inline std::wstring MessageBoxText(HWND box) {
  std::wstring longest;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t window_class[64] = {};
    GetClassNameW(child, window_class, 64);
    if (std::wstring(window_class) != L"Static") continue;
    std::wstring text = Text(child);
    if (text.size() > longest.size()) longest = text;
  }
  return longest;
}

// A click as the button itself reports it; posted, so a modal window the
// click opens does not block the driver.
inline void ClickById(HWND parent, int id) {
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
}

inline void DoubleClickList(HWND parent, int id) {
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK),
               reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
}

// Types each character as the keyboard would deliver it (WM_CHAR), waiting
// for each to be handled.
inline void TypeText(HWND edit, const std::wstring& text) {
  for (wchar_t character : text) SendMessageW(edit, WM_CHAR, static_cast<WPARAM>(character), 1);
}

// A key as the keyboard delivers it: down and up, through the window's
// message loop (so dialog navigation sees it). Posted, since it may end or
// open a modal window.
inline void PostKey(HWND control, WPARAM virtual_key) {
  PostMessageW(control, WM_KEYDOWN, virtual_key, 1);
  PostMessageW(control, WM_KEYUP, virtual_key, static_cast<LPARAM>(0xC0000001u));
}

inline void PostEnter(HWND control) { PostKey(control, VK_RETURN); }

// The window with the keyboard focus in the thread that owns window.
inline HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

inline void CloseBox(HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }

inline void PressOk(HWND message_box) {
  PostMessageW(message_box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

namespace detail {

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size,
                           std::uint32_t crc = 0xFFFFFFFFu) {
  for (std::size_t index = 0; index < size; ++index) {
    crc ^= data[index];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

inline void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void Chunk(std::vector<std::uint8_t>& out, const char* type,
                  const std::vector<std::uint8_t>& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBig32(out, Crc32(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

// zlib stream of stored (uncompressed) deflate blocks.
inline std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  constexpr std::size_t kBlock = 65535;
  std::size_t position = 0;
  do {
    std::size_t length = std::min(kBlock, raw.size() - position);
    bool last = position + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(position),
               raw.begin() + static_cast<std::ptrdiff_t>(position + length));
    position += length;
  } while (position < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  PutBig32(out, (b << 16) | a);
  return out;
}

}  // namespace detail

// The pixels of a window's area of the screen, RGB, row by row.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // Darkness of a pixel, 0 (white) to 255 (black).
  int Ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                           3;
    return 255 - (rgb[at] + rgb[at + 1] + rgb[at + 2]) / 3;
  }
};

// Copies window's area of the screen (its top-level window raised above
// all others for the copy, since other programs may share the virtual
// display; Wine's PrintWindow leaves out the children). False on failure.
inline bool CaptureWindow(HWND window, Screenshot& shot) {
  RECT frame{};
  if (!GetWindowRect(window, &frame)) return false;
  // A maximised frame reaches past the screen's edges; copy what is on it.
  RECT screen_box{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT box{};
  if (!IntersectRect(&box, &frame, &screen_box)) return false;
  const int width = box.right - box.left, height = box.bottom - box.top;
  if (width <= 0 || height <= 0) return false;
  HWND top = GetAncestor(window, GA_ROOT);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, kKeep);
  RedrawWindow(top, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(150);
  BitBlt(memory, 0, 0, width, height, screen, box.left, box.top, SRCCOPY);
  SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
  GdiFlush();
  shot.width = width;
  shot.height = height;
  shot.rgb.clear();
  shot.rgb.reserve(static_cast<std::size_t>(height) * static_cast<std::size_t>(width) * 3);
  const auto* pixels = static_cast<const std::uint8_t*>(bits);
  for (std::size_t index = 0;
       index < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++index) {
    const std::uint8_t* pixel = pixels + index * 4;
    shot.rgb.insert(shot.rgb.end(), {pixel[2], pixel[1], pixel[0]});
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return true;
}

// Copies the window's area of the screen (CaptureWindow) and writes it as
// an RGB PNG. False on failure.
inline bool SaveScreenshotPng(HWND window, const std::wstring& path) {
  Screenshot shot;
  if (!CaptureWindow(window, shot)) return false;
  std::vector<std::uint8_t> raw;
  const auto row_bytes = static_cast<std::size_t>(shot.width) * 3;
  raw.reserve(static_cast<std::size_t>(shot.height) * (row_bytes + 1));
  for (int row = 0; row < shot.height; ++row) {
    raw.push_back(0);
    const auto start =
        shot.rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * row_bytes);
    raw.insert(raw.end(), start, start + static_cast<std::ptrdiff_t>(row_bytes));
  }
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  detail::PutBig32(header, static_cast<std::uint32_t>(shot.width));
  detail::PutBig32(header, static_cast<std::uint32_t>(shot.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  detail::Chunk(png, "IHDR", header);
  detail::Chunk(png, "IDAT", detail::StoredZlib(raw));
  detail::Chunk(png, "IEND", {});
  std::ofstream file(std::filesystem::path(path), std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(file);
}

}  // namespace kavrelin::testing::driver
