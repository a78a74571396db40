// PNG files through libspng: the header, the resolution (pHYs) and the
// pixels as 8-bit RGBA, split into colour and an alpha plane kept only when
// some pixel is not opaque. CRC errors and truncated data are refused.
#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/image.h"
#include "platform/render/owner.h"

namespace kavrelin::render {
namespace {

using SpngOwner = Owner<spng_ctx, spng_ctx_free>;

constexpr double kMetresPerInch = 0.0254;
// Ancillary chunks (text, profiles) are skipped, but none may make the
// decoder hold more than this.
constexpr std::size_t kMaxChunkBytes = 4u << 20;
constexpr std::size_t kMaxChunkCache = 16u << 20;

[[noreturn]] void Damaged(int code) {
  throw ImageError(std::string("the PNG data is damaged (") + spng_strerror(code) + ")");
}

void Check(int code) {
  if (code != 0) Damaged(code);
}

}  // namespace

void DecodePng(Image& image) {
  SpngOwner context(spng_ctx_new(0));
  if (!context) throw ImageError("the PNG decoder cannot start");
  spng_ctx* png = context.get();
  Check(spng_set_image_limits(png, kMaxImageSidePx, kMaxImageSidePx));
  Check(spng_set_chunk_limits(png, kMaxChunkBytes, kMaxChunkCache));
  Check(spng_set_png_buffer(png, image.file.data(), image.file.size()));
  spng_ihdr header{};
  if (const int code = spng_get_ihdr(png, &header); code != 0) {
    if (code == SPNG_EWIDTH || code == SPNG_EHEIGHT || code == SPNG_EUSER_WIDTH ||
        code == SPNG_EUSER_HEIGHT)
      throw ImageError("the image is larger than " + std::to_string(kMaxImageSidePx) + " x " +
                       std::to_string(kMaxImageSidePx) + " pixels");
    Damaged(code);
  }
  const auto pixels = static_cast<std::int64_t>(header.width) * header.height;
  if (pixels > kMaxImagePixels)
    throw ImageError("the image has more than " + std::to_string(kMaxImagePixels) + " pixels");
  image.width_px = static_cast<int>(header.width);
  image.height_px = static_cast<int>(header.height);
  // Reading the resolution reads the chunks before the pixels: its failure
  // but "no such chunk" is the file's.
  spng_phys resolution{};
  if (const int code = spng_get_phys(png, &resolution); code == 0) {
    if (resolution.unit_specifier == 1) {
      image.dpi_x = resolution.ppu_x * kMetresPerInch;
      image.dpi_y = resolution.ppu_y * kMetresPerInch;
    }
  } else if (code != SPNG_ECHUNKAVAIL) {
    Damaged(code);
  }
  std::size_t size = 0;
  Check(spng_decoded_image_size(png, SPNG_FMT_RGBA8, &size));
  std::vector<std::uint8_t> rgba(size);
  Check(spng_decode_image(png, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
  const auto count = static_cast<std::size_t>(pixels);
  image.rgb.resize(count * 3);
  image.alpha.resize(count);
  bool opaque = true;
  for (std::size_t index = 0; index < count; ++index) {
    std::copy_n(&rgba[index * 4], 3, &image.rgb[index * 3]);
    image.alpha[index] = rgba[index * 4 + 3];
    opaque = opaque && image.alpha[index] == 0xFF;
  }
  if (opaque) image.alpha.clear();
}

}  // namespace kavrelin::render
