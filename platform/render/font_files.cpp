/*
 * Finds a font file by trying FontFolders() in order, so a copy in an earlier folder wins.
 */
#include "platform/render/font_files.h"

#include <stdexcept>
#include <system_error>

namespace kavrelin::render {

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

std::filesystem::path FontFilePath(const std::string& file) {
  std::string searched;
  for (const std::filesystem::path& folder : FontFolders()) {
    std::filesystem::path path = folder / file;
    std::error_code error;
    // With an error code this returns false instead of throwing, so a folder that cannot be
    // examined only moves the search on.
    if (std::filesystem::is_regular_file(path, error)) return path;
    searched += (searched.empty() ? "" : ", ") + PathText(folder);
  }
  throw std::runtime_error("the font file " + file + " is missing (looked for in " +
                           (searched.empty() ? std::string("no folder") : searched) + ")");
}

}  // namespace kavrelin::render
