/*
 * Recognises an image by its leading bytes, hands it to the PNG or JPEG decoder, and derives its
 * printed size and drawable pixels. DecodeImage fills the Image and returns it as shared const
 * data. The other functions only read it.
 */
#include "platform/render/image.h"

#include <cmath>

namespace kavrelin::render {
namespace {

constexpr double kMicrometresPerInch = 25400;

bool StartsWith(const std::string& file, const char* magic, std::size_t size) {
  return file.size() >= size && file.compare(0, size, magic, size) == 0;
}

// A resolution of 0 falls back to 96 before the division, so 300 pixels without one give 300 / 96
// * 25400 = 79375 micrometres.
int NaturalUm(int pixels, double dpi) {
  const double used = dpi > 0 ? dpi : kDefaultImageDpi;
  return static_cast<int>(std::lround(pixels / used * kMicrometresPerInch));
}

}  // namespace

int Image::NaturalWidthUm() const { return NaturalUm(width_px, dpi_x); }
int Image::NaturalHeightUm() const { return NaturalUm(height_px, dpi_y); }

std::vector<std::uint32_t> PremultipliedArgb(const Image& image) {
  const std::size_t count = image.rgb.size() / 3;
  std::vector<std::uint32_t> pixels(count);
  for (std::size_t index = 0; index < count; ++index) {
    const std::uint32_t alpha = image.alpha.empty() ? 0xFFU : image.alpha[index];
    // The result never exceeds alpha, so it stays within its 8 bits of the word: 255 at alpha 128
    // gives 32767 / 255 = 128.
    const auto channel = [&](std::size_t offset) {
      // Rounded, as (value * alpha + 127) / 255.
      return (static_cast<std::uint32_t>(image.rgb[index * 3 + offset]) * alpha + 127U) / 255U;
    };
    pixels[index] = alpha << 24U | channel(0) << 16U | channel(1) << 8U | channel(2);
  }
  return pixels;
}

std::shared_ptr<const Image> DecodeImage(std::string file) {
  if (file.empty()) throw ImageError("the image is empty");
  if (file.size() > kMaxImageFileBytes) throw ImageError("the image file is larger than 16 MiB");
  auto image = std::make_shared<Image>();
  // Must precede the decoders, which read their input from image->file.
  image->file = std::move(file);
  if (StartsWith(image->file, "\x89PNG\r\n\x1a\n", 8)) {
    image->format = ImageFormat::Png;
    DecodePng(*image);
  } else if (StartsWith(image->file, "\xFF\xD8\xFF", 3)) {
    image->format = ImageFormat::Jpeg;
    DecodeJpeg(*image);
  } else {
    throw ImageError("not a PNG or JPEG image");
  }
  return image;
}

}  // namespace kavrelin::render
