// Linux: the folder of the object this code is in (the shared library, or
// the program when it is linked in), then Debian's fonts-dejavu-core. Files
// are mapped, not read: a render touches only the tables it uses.
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/font_files.h"

namespace kavrelin::render {
namespace {

constexpr const char* kDebianFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr off_t kLargestFontFile = 64 << 20;  // DejaVu's are under 1 MiB

// The loaded object whose segments hold this function: its file name as
// the dynamic linker knows it ("" for the program itself).
struct OwnObject {
  std::uintptr_t address = 0;
  bool found = false;
  std::string name;
};

int FindOwnObject(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  auto* own = static_cast<OwnObject*>(data);
  for (ElfW(Half) index = 0; index < info->dlpi_phnum; ++index) {
    const ElfW(Phdr)& header = info->dlpi_phdr[index];
    if (header.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
    if (own->address >= start && own->address < start + header.p_memsz) {
      own->found = true;
      own->name = info->dlpi_name ? info->dlpi_name : "";
      return 1;
    }
  }
  return 0;
}

// The absolute path of the object holding this code; empty when it is not
// known as one (an object loaded by a relative path is not used: the
// working directory never picks a font).
std::filesystem::path OwnObjectPath() {
  OwnObject own;
  own.address = reinterpret_cast<std::uintptr_t>(&FindOwnObject);
  dl_iterate_phdr(FindOwnObject, &own);
  if (!own.found) return {};
  if (!own.name.empty()) {
    if (own.name[0] != '/') return {};
    return own.name;
  }
  // The program itself: the kernel's link to its file.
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

FontBytes ReadFontFile(const std::filesystem::path& path) {
  const std::string name = PathText(path);
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) throw std::runtime_error("the font file " + name + " cannot be read");
  struct stat status {};
  void* address = MAP_FAILED;
  const bool sized = fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
  if (sized && status.st_size <= kLargestFontFile)
    address =
        mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, file, 0);
  close(file);
  if (sized && status.st_size > kLargestFontFile)
    throw std::runtime_error("the font file " + name + " is too large to be a font");
  if (address == MAP_FAILED) throw std::runtime_error("the font file " + name + " cannot be read");
  const auto length = static_cast<std::size_t>(status.st_size);
  FontBytes bytes;
  bytes.owner = std::shared_ptr<const void>(
      address, [length](const void* mapped) { munmap(const_cast<void*>(mapped), length); });
  bytes.data = static_cast<const unsigned char*>(address);
  bytes.size = length;
  return bytes;
}

}  // namespace kavrelin::render
