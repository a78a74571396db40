// Windows: the folder of the library's own module, where the build and the
// zip put the fonts (shipped_fonts.h).
#include <vector>

#include "platform/render/font_files.h"
#include "platform/render/shipped_fonts.h"

namespace kavrelin::render {

std::vector<std::filesystem::path> FontFolders() {
  const std::wstring folder = ShippedFontFolder();
  if (folder.empty()) return {};
  return {std::filesystem::path(folder)};
}

}  // namespace kavrelin::render
