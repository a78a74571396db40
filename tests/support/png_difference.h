// Two PNG files compared pixel by pixel, as the golden tests of the PNG
// output do (native only; read through cairo).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavrelin::testing {

struct PngDifference {
  bool actual_read = false;
  bool golden_read = false;
  int actual_width = 0, actual_height = 0;
  int golden_width = 0, golden_height = 0;
  // Pixels where a colour channel differs by more than the tolerance; only
  // counted when both were read and are of one size.
  long differing = 0;
  // Pixels of the actual image darker than mid-grey (its first channel).
  long inked = 0;

  bool Comparable() const {
    return actual_read && golden_read && actual_width == golden_width &&
           actual_height == golden_height;
  }
  // The share of the pixels that differ; 1 when the two cannot be compared.
  double Share() const {
    if (!Comparable() || actual_width == 0 || actual_height == 0) return 1;
    return static_cast<double>(differing) /
           (static_cast<double>(actual_width) * static_cast<double>(actual_height));
  }
};

// A PNG file's pixels as red, green, blue (alpha composed over white), top
// row first; width 0 when the file cannot be read.
struct PngPixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  struct Rgb {
    int red, green, blue;
  };
  Rgb At(int x, int y) const {
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)) *
                    3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};
PngPixels ReadPngPixels(const std::string& path);

PngDifference ComparePngFiles(const std::string& actual_path, const std::string& golden_path,
                              int channel_tolerance);

}  // namespace kavrelin::testing
