// Windows: the folder of the library's own module, where the build and the
// zip put the fonts (shipped_fonts.h).
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/font_files.h"
#include "platform/render/shipped_fonts.h"

namespace kavrelin::render {
namespace {

constexpr std::streamoff kLargestFontFile = 64 << 20;  // DejaVu's are under 1 MiB

}  // namespace

std::vector<std::filesystem::path> FontFolders() {
  const std::wstring folder = ShippedFontFolder();
  if (folder.empty()) return {};
  return {std::filesystem::path(folder)};
}

// Read whole (a render reads a few tables of a file under 1 MiB).
FontBytes ReadFontFile(const std::filesystem::path& path) {
  const std::string name = PathText(path);
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (size <= 0) throw std::runtime_error("the font file " + name + " cannot be read");
  if (size > kLargestFontFile)
    throw std::runtime_error("the font file " + name + " is too large to be a font");
  auto bytes = std::make_shared<std::string>(static_cast<std::size_t>(size), '\0');
  file.seekg(0);
  if (!file.read(bytes->data(), static_cast<std::streamsize>(size)))
    throw std::runtime_error("the font file " + name + " cannot be read");
  FontBytes read;
  read.data = reinterpret_cast<const unsigned char*>(bytes->data());
  read.size = bytes->size();
  read.owner = std::move(bytes);
  return read;
}

}  // namespace kavrelin::render
