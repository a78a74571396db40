// Images a report draws (logos, signatures): a PNG or JPEG file, checked and
// decoded once by DecodeImage, then shared by every page and writer that
// shows it. PNG files are decoded by libspng, JPEG files by libjpeg-turbo,
// the same libraries and versions in both builds, so both write the same
// PDF bytes. No decoder of our own.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavrelin::render {

enum class ImageFormat { Png, Jpeg };

// A decoded image. Immutable once made; shared by pointer.
struct Image {
  ImageFormat format = ImageFormat::Png;
  std::string file;  // the bytes as stored: a JPEG goes into a PDF as it is
  int width_px = 0, height_px = 0;
  double dpi_x = 0, dpi_y = 0;      // the resolution the file states; 0 when it states none
  int jpeg_components = 0;          // JPEG only: 1 (grey) or 3 (colour)
  std::vector<std::uint8_t> rgb;    // width_px * height_px * 3, top row first
  std::vector<std::uint8_t> alpha;  // width_px * height_px; empty when every pixel is opaque

  // The size it has at its own resolution (kDefaultImageDpi when it states
  // none), in micrometres.
  int NaturalWidthUm() const;
  int NaturalHeightUm() const;
};

// An image that states no resolution is taken at this many dots per inch,
// as the screens it was most likely made for show it.
inline constexpr double kDefaultImageDpi = 96;
// Larger images are refused: a logo or a signature is far smaller, and a
// damaged or hostile file must not make the library take gigabytes.
inline constexpr int kMaxImageSidePx = 10000;
inline constexpr std::int64_t kMaxImagePixels = 25'000'000;
inline constexpr std::size_t kMaxImageFileBytes = 16u << 20;  // 16 MiB

// Why a file cannot be shown: "not a PNG or JPEG image", "the PNG data is
// damaged (...)", "the image is larger than 10000 x 10000 pixels".
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The pixels as 32-bit words 0xAARRGGBB with the colour premultiplied by
// alpha, top row first: the form cairo (CAIRO_FORMAT_ARGB32) and GDI+
// (PixelFormat32bppPARGB) draw from.
std::vector<std::uint32_t> PremultipliedArgb(const Image& image);

// Checks and decodes file. Throws ImageError with the reason when the file
// is not a PNG or JPEG image this library can show; never crashes or hangs
// on a damaged file.
std::shared_ptr<const Image> DecodeImage(std::string file);

// The decoders behind DecodeImage (image_png.cpp, image_jpeg.cpp): each
// fills image from image.file or throws ImageError.
void DecodePng(Image& image);
void DecodeJpeg(Image& image);

}  // namespace kavrelin::render
