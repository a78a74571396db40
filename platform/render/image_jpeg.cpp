// JPEG files through libjpeg-turbo: the header (size, colour, resolution)
// and the pixels as 8-bit RGB. libjpeg reports errors through a callback
// that must not return; it jumps back to DecodeInto, whose frame holds
// nothing with a destructor. Warnings (corrupt data that libjpeg would
// patch over) count as errors: a damaged file is refused, not half shown.
// Only what a PDF can carry as it is passes: 8-bit grey or colour,
// Huffman-coded (baseline or progressive); CMYK and arithmetic coding are
// refused.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/render/image.h"

namespace kavrelin::render {
namespace {

constexpr double kCentimetresPerInch = 2.54;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

void EmitMessage(j_common_ptr info, int level) {
  if (level < 0) ErrorExit(info);  // a warning: the data is corrupt
}

struct Header {
  int width = 0, height = 0, components = 0;
  double dpi_x = 0, dpi_y = 0;
};

// Decodes file into rgb (resized here); false with the reason in
// error.message. Only plain C objects live in this frame (see the top).
bool DecodeInto(const std::string& file, Header& header, std::vector<std::uint8_t>& rgb,
                ErrorManager& error, std::string& refusal) {
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = ErrorExit;
  error.base.emit_message = EmitMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()),
               static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  if (info.image_width > static_cast<JDIMENSION>(kMaxImageSidePx) ||
      info.image_height > static_cast<JDIMENSION>(kMaxImageSidePx)) {
    refusal = "the image is larger than " + std::to_string(kMaxImageSidePx) + " x " +
              std::to_string(kMaxImageSidePx) + " pixels";
  } else if (static_cast<std::int64_t>(info.image_width) * info.image_height > kMaxImagePixels) {
    refusal = "the image has more than " + std::to_string(kMaxImagePixels) + " pixels";
  } else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    refusal = "CMYK JPEG images are not supported (save it as RGB)";
  } else if (info.arith_code) {
    refusal = "arithmetic-coded JPEG images are not supported";
  } else if (info.num_components != 1 && info.num_components != 3) {
    refusal = "the JPEG image has an unsupported colour space";
  }
  if (!refusal.empty()) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  header.width = static_cast<int>(info.image_width);
  header.height = static_cast<int>(info.image_height);
  header.components = info.num_components;
  if (info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0 &&
      (info.density_unit == 1 || info.density_unit == 2)) {
    const double scale = info.density_unit == 1 ? 1 : kCentimetresPerInch;
    header.dpi_x = info.X_density * scale;
    header.dpi_y = info.Y_density * scale;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
  rgb.resize(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

void DecodeJpeg(Image& image) {
  ErrorManager error{};
  Header header;
  std::string refusal;
  if (!DecodeInto(image.file, header, image.rgb, error, refusal)) {
    if (!refusal.empty()) throw ImageError(refusal);
    throw ImageError(std::string("the JPEG data is damaged (") + error.message + ")");
  }
  image.width_px = header.width;
  image.height_px = header.height;
  image.jpeg_components = header.components;
  image.dpi_x = header.dpi_x;
  image.dpi_y = header.dpi_y;
}

}  // namespace kavrelin::render
