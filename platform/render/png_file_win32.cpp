// Windows PNG pages: the page drawn by the GDI renderer into a 24-bit
// bitmap, which GDI+ encodes as PNG (gdiplus.dll is part of Windows).
// clang-format off
#include <windows.h>  // first: GDI+ needs its types
#include <gdiplus.h>
// clang-format on

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/render/gdi_object_win32.h"
#include "platform/render/png_file.h"
#include "platform/render/render_gdi.h"
#include "platform/sys/wide_text_win32.h"

namespace kavrelin::render {
namespace {

namespace flat = Gdiplus::DllExports;

constexpr double kMicrometresPerInch = 25400.0;

// GDI+ from its first use to the end of one image; a start per image keeps
// nothing of GDI+ alive between saves.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
  }
  ~GdiplusSession() {
    if (token_ != 0) Gdiplus::GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;
  bool Started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

// The PNG encoder's class id, as GDI+ lists it.
bool PngEncoder(CLSID& encoder) {
  UINT count = 0, size = 0;
  if (flat::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::string buffer(size, '\0');
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (flat::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT index = 0; index < count; ++index) {
    if (std::wstring(codecs[index].MimeType) == L"image/png") {
      encoder = codecs[index].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

void WritePng(const Page& page, const std::string& path, int dpi) {
  const int width = static_cast<int>(std::lround(page.width_um * dpi / kMicrometresPerInch));
  const int height = static_cast<int>(std::lround(page.height_um * dpi / kMicrometresPerInch));
  const auto fail = [&path](const char* what) {
    throw std::runtime_error("Cannot write the PNG file " + path + ": " + what);
  };
  const MemoryDc dc(nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const GdiObject<HBITMAP> bitmap(
      CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (dc.Get() == nullptr || bitmap.Get() == nullptr) fail("no memory for the image");
  {
    const SelectedObject selection(dc.Get(), bitmap.Get());
    RECT all{0, 0, width, height};
    FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawPageGdi(dc.Get(), page, GdiTarget{0, 0, dpi, dpi, 100});
    GdiFlush();
  }
  const GdiplusSession session;
  CLSID encoder{};
  if (!session.Started() || !PngEncoder(encoder)) fail("no PNG encoder (GDI+)");
  const int stride = (width * 3 + 3) & ~3;
  Gdiplus::GpBitmap* image = nullptr;
  if (flat::GdipCreateBitmapFromScan0(width, height, stride, PixelFormat24bppRGB,
                                      static_cast<BYTE*>(bits), &image) != Gdiplus::Ok)
    fail("the image could not be made");
  const Gdiplus::GpStatus saved =
      flat::GdipSaveImageToFile(image, sys::Wide(path).c_str(), &encoder, nullptr);
  flat::GdipDisposeImage(image);
  if (saved != Gdiplus::Ok) fail("the file could not be saved");
}

}  // namespace kavrelin::render
