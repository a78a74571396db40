// libFuzzer target for the image path: any bytes either decode or fail
// with ImageError; a decoded image is within the limits and its planes have
// exactly its size (colour three bytes a pixel, alpha one or none), and its
// stored file is the input. Seeded with the test images
// (tests/platform/render/images), so both decoders are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/render/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavrelin::render;
  const std::string file(reinterpret_cast<const char*>(data), size);
  try {
    const auto image = DecodeImage(file);
    const auto pixels =
        static_cast<std::size_t>(image->width_px) * static_cast<std::size_t>(image->height_px);
    if (image->width_px <= 0 || image->height_px <= 0 || image->width_px > kMaxImageSidePx ||
        image->height_px > kMaxImageSidePx)
      __builtin_trap();
    if (image->rgb.size() != pixels * 3) __builtin_trap();
    if (!image->alpha.empty() && image->alpha.size() != pixels) __builtin_trap();
    if (image->file != file) __builtin_trap();
    if (image->format == ImageFormat::Jpeg && image->jpeg_components != 1 &&
        image->jpeg_components != 3)
      __builtin_trap();
    (void)image->NaturalWidthUm();
  } catch (const ImageError&) {
  }
  return 0;
}
