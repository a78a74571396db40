// The PNG pages of a document, shared by both builds: where each page goes
// and the order they are written in; WritePng is the platform's
// (png_file_posix.cpp, png_file_win32.cpp).
#include "platform/render/png_file.h"

#include <string>

#include "platform/sys/atomic_file.h"

namespace kavrelin::render {

std::string PngPagePath(const std::string& path, std::size_t page_index) {
  if (page_index == 0) return path;
  const std::string stem = path.substr(0, path.size() - 4);  // drops ".png"
  return stem + "-" + std::to_string(page_index + 1) + ".png";
}

void WritePngPages(const Document& document, const std::string& path, int dpi) {
  const auto write = [&](const Page& page, const std::string& page_path) {
    sys::WriteFileAtomically(page_path,
                             [&](const std::string& temporary) { WritePng(page, temporary, dpi); });
  };
  if (document.pages.empty()) return write(Page{}, path);
  // The first page last: once path exists, every page does.
  for (std::size_t index = document.pages.size(); index-- > 0;)
    write(document.pages[index], PngPagePath(path, index));
}

}  // namespace kavrelin::render
