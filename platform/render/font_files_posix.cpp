// Linux: the folder of the object this code is in (the shared library, or
// the program when it is linked in), then Debian's fonts-dejavu-core.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/render/font_files.h"

namespace kavrelin::render {
namespace {

constexpr const char* kDebianFontFolder = "/usr/share/fonts/truetype/dejavu";

// The absolute path of the object holding this function; empty when it is
// not known as one (an object loaded by a relative path is not used: the
// working directory never picks a font).
std::filesystem::path OwnObjectPath() {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&OwnObjectPath), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) == 0 ||
      map == nullptr)
    return {};
  if (map->l_name != nullptr && map->l_name[0] == '/') return map->l_name;
  if (map->l_name != nullptr && map->l_name[0] != '\0') return {};
  // The main program: the kernel's link to its file.
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path[0] != '/') return {};
  path.resize(static_cast<std::size_t>(length));
  return path;
}

}  // namespace

std::vector<std::filesystem::path> FontFolders() {
  static const std::vector<std::filesystem::path> folders = [] {
    std::vector<std::filesystem::path> found;
    const std::filesystem::path own = OwnObjectPath();
    if (!own.empty()) found.push_back(own.parent_path());
    found.emplace_back(kDebianFontFolder);
    return found;
  }();
  return folders;
}

}  // namespace kavrelin::render
