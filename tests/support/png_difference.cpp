/*
 * Reads PNG files through cairo for golden checks. One path flattens a picture onto white and
 * hands its colours out as packed bytes; the other walks two pictures side by side and counts the
 * pixels that differ and the dark ones. Both report an unreadable file through the returned value,
 * not by throwing, so callers look at the width or at Comparable() first.
 */
#include "tests/support/png_difference.h"

#include <cairo.h>

#include <cstddef>
#include <cstdlib>

#include "platform/render/handles.h"

namespace kavrelin::testing {

PngPixels ReadPngPixels(const std::string& path) {
  const render::CairoSurfaceOwner file(cairo_image_surface_create_from_png(path.c_str()));
  PngPixels pixels;
  // cairo hands back an error surface, not null, for a file it cannot read, so the status decides;
  // the caller then gets width 0 and no bytes.
  if (cairo_surface_status(file.get()) != CAIRO_STATUS_SUCCESS) return pixels;
  const int width = cairo_image_surface_get_width(file.get());
  const int height = cairo_image_surface_get_height(file.get());
  // Drawn over white, so transparent pixels read as the page does.
  const render::CairoSurfaceOwner flat(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  const render::CairoOwner cairo(cairo_create(flat.get()));
  // White has to go down before the picture: half-transparent black then comes out near 127 in
  // each channel, not as 0.
  cairo_set_source_rgb(cairo.get(), 1, 1, 1);
  cairo_paint(cairo.get());
  cairo_set_source_surface(cairo.get(), file.get(), 0, 0);
  cairo_paint(cairo.get());
  cairo_surface_flush(flat.get());
  const int stride = cairo_image_surface_get_stride(flat.get());
  const unsigned char* data = cairo_image_surface_get_data(flat.get());
  pixels.width = width;
  pixels.height = height;
  pixels.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  // Rows are found by stride, which may be wider than width * 4; the copy packs them without
  // padding, as At() computes its offsets.
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned char* pixel = data + row * stride + column * 4;  // B G R x
      pixels.rgb.insert(pixels.rgb.end(), {pixel[2], pixel[1], pixel[0]});
    }
  }
  return pixels;
}

PngDifference ComparePngFiles(const std::string& actual_path, const std::string& golden_path,
                              int channel_tolerance) {
  const render::CairoSurfaceOwner actual_surface(
      cairo_image_surface_create_from_png(actual_path.c_str()));
  const render::CairoSurfaceOwner golden_surface(
      cairo_image_surface_create_from_png(golden_path.c_str()));
  cairo_surface_t* actual = actual_surface.get();
  cairo_surface_t* golden = golden_surface.get();
  PngDifference difference;
  difference.actual_read = cairo_surface_status(actual) == CAIRO_STATUS_SUCCESS;
  difference.golden_read = cairo_surface_status(golden) == CAIRO_STATUS_SUCCESS;
  difference.actual_width = cairo_image_surface_get_width(actual);
  difference.actual_height = cairo_image_surface_get_height(actual);
  difference.golden_width = cairo_image_surface_get_width(golden);
  difference.golden_height = cairo_image_surface_get_height(golden);
  // An unreadable file or a size mismatch ends here with the counts at 0; Share() still gives 1
  // then, so the result cannot pass for a match.
  if (!difference.Comparable()) return difference;
  cairo_surface_flush(actual);
  cairo_surface_flush(golden);
  const int stride = cairo_image_surface_get_stride(actual);
  const unsigned char* actual_data = cairo_image_surface_get_data(actual);
  const unsigned char* golden_data = cairo_image_surface_get_data(golden);
  for (int row = 0; row < difference.actual_height; ++row) {
    for (int column = 0; column < difference.actual_width; ++column) {
      const auto at = static_cast<std::size_t>(row * stride + column * 4);
      bool differs = false;
      // The tolerance is inclusive: with 2, values 10 and 12 agree, while 10 and 13 differ. One
      // channel beyond it marks the pixel, which is counted once.
      for (std::size_t channel = 0; channel < 3; ++channel)
        differs = differs || std::abs(actual_data[at + channel] - golden_data[at + channel]) >
                                 channel_tolerance;
      difference.differing += differs ? 1 : 0;
      difference.inked += actual_data[at] < 128 ? 1 : 0;
    }
  }
  return difference;
}

}  // namespace kavrelin::testing
