// Reads Kavrelin.dll as a file, the way a linker or loader sees it: the
// export table holds exactly the nine names with the ordinals 1 to 9, and the
// library imports only DLLs that every Windows system has, so the C++
// runtime and the thread library must be linked in. The PE reader is plain
// C++ and does not use the Windows loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/wine/kavrelin_dll.h"

namespace kavrelin::testing {
namespace {

// The parts of a PE32 image that these tests look at.
class PeImage {
 public:
  // Keeps the whole file in memory and parses the headers at once, because every getter needs the
  // directories and sections they describe.
  explicit PeImage(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path.string());
    bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    ReadHeaders();
  }

  std::string ExportedLibraryName() const { return TextAt(ExportField(kExportName)); }
  uint32_t OrdinalBase() const { return ExportField(kExportBase); }
  uint32_t FunctionCount() const { return ExportField(kExportFunctionCount); }

  // Name -> ordinal, for every named export.
  std::map<std::string, uint32_t> NamedExports() const {
    std::map<std::string, uint32_t> named;
    uint32_t names = ExportField(kExportAddressOfNames);
    uint32_t ordinals = ExportField(kExportAddressOfOrdinals);
    for (uint32_t index = 0; index < ExportField(kExportNameCount); ++index) {
      // Two hops: the name table holds 32-bit addresses, and each of them leads to the text.
      std::string name = TextAt(U32(Offset(names + 4 * index)));
      // The ordinal table runs parallel to the name table but holds 16-bit positions in the
      // function table, counted from 0. With base 1, position 8 is ordinal 9.
      named[name] = OrdinalBase() + U16(Offset(ordinals + 2 * index));
    }
    return named;
  }

  // The address of each function by its position; 0 marks a gap.
  std::vector<uint32_t> FunctionAddresses() const {
    std::vector<uint32_t> addresses;
    uint32_t table = ExportField(kExportAddressOfFunctions);
    for (uint32_t index = 0; index < FunctionCount(); ++index) {
      addresses.push_back(U32(Offset(table + 4 * index)));
    }
    return addresses;
  }

  // An export whose address lies inside the export directory is a forwarder.
  bool IsForwarder(uint32_t address) const {
    // The loader finds text naming another DLL's function at such an address, not code. The range
    // is half-open, so the first address after the directory does not count.
    return address >= directories_[kExportDirectory].address &&
           address < directories_[kExportDirectory].address + directories_[kExportDirectory].size;
  }

  // The DLL names of the import table and of the delay-load table.
  std::vector<std::string> ImportedLibraries() const {
    std::vector<std::string> libraries;
    const Directory& imports = directories_[kImportDirectory];
    // A size of 0 means there is no table, and its address is then never looked up. Otherwise the
    // size is not used as the end: the table closes with a descriptor whose name is 0.
    for (uint32_t entry = imports.address; imports.size != 0; entry += kImportDescriptorSize) {
      uint32_t name = U32(Offset(entry + kImportDescriptorName));
      if (name == 0) break;
      libraries.push_back(TextAt(name));
    }
    const Directory& delayed = directories_[kDelayImportDirectory];
    for (uint32_t entry = delayed.address; delayed.size != 0; entry += kDelayDescriptorSize) {
      uint32_t name = U32(Offset(entry + kDelayDescriptorName));
      if (name == 0) break;
      libraries.push_back(TextAt(name));
    }
    return libraries;
  }

 private:
  // A range of relative virtual addresses. The zero defaults matter: a directory the file does not
  // list reads as absent.
  struct Directory {
    uint32_t address = 0;
    uint32_t size = 0;
  };
  struct Section {
    uint32_t address;
    uint32_t size;
    uint32_t file_offset;
  };

  static constexpr uint32_t kPeHeaderPointer = 0x3C;
  static constexpr uint32_t kPe32Magic = 0x10B;
  static constexpr uint16_t kI386 = 0x14C;
  static constexpr uint32_t kExportDirectory = 0;
  static constexpr uint32_t kImportDirectory = 1;
  static constexpr uint32_t kDelayImportDirectory = 13;
  static constexpr uint32_t kDirectoryCount = 16;
  // Byte offsets of 32-bit fields from the start of the export directory, for ExportField.
  static constexpr uint32_t kExportName = 12;
  static constexpr uint32_t kExportBase = 16;
  static constexpr uint32_t kExportFunctionCount = 20;
  static constexpr uint32_t kExportNameCount = 24;
  static constexpr uint32_t kExportAddressOfFunctions = 28;
  static constexpr uint32_t kExportAddressOfNames = 32;
  static constexpr uint32_t kExportAddressOfOrdinals = 36;
  static constexpr uint32_t kImportDescriptorSize = 20;
  static constexpr uint32_t kImportDescriptorName = 12;
  static constexpr uint32_t kDelayDescriptorSize = 32;
  static constexpr uint32_t kDelayDescriptorName = 4;

  // Works on plain file offsets, because Offset cannot translate an address until sections_ is
  // filled here.
  void ReadHeaders() {
    uint32_t pe = U32(kPeHeaderPointer);
    if (U32(pe) != 0x00004550u) throw std::runtime_error("not a PE image");
    // The signature takes 4 bytes and the COFF header after it 20, which puts the optional header
    // at pe + 24.
    uint32_t coff = pe + 4;
    if (U16(coff) != kI386) throw std::runtime_error("not a 32-bit x86 image");
    uint16_t section_count = U16(coff + 2);
    uint32_t optional = coff + 20;
    if (U16(optional) != kPe32Magic) throw std::runtime_error("not a PE32 optional header");
    // The file states its own number of directories. The cap keeps a larger number from writing
    // past the 16 slots, and a smaller one leaves the remaining slots zero.
    uint32_t directory_count = std::min(U32(optional + 92), kDirectoryCount);
    directories_.resize(kDirectoryCount);
    for (uint32_t index = 0; index < directory_count; ++index) {
      directories_[index] = {U32(optional + 96 + 8 * index), U32(optional + 100 + 8 * index)};
    }
    // The COFF header gives the size of the optional header, which varies with the number of
    // directories, so the section table is found from it.
    uint32_t section_table = optional + U16(coff + 16);
    for (uint32_t index = 0; index < section_count; ++index) {
      uint32_t header = section_table + 40 * index;
      // The size in memory and the size in the file can each be the larger one; the larger decides
      // which addresses Offset assigns to the section.
      uint32_t size = std::max(U32(header + 8), U32(header + 16));
      sections_.push_back({U32(header + 12), size, U32(header + 20)});
    }
    if (directories_[kExportDirectory].size == 0) throw std::runtime_error("no export table");
  }

  uint32_t ExportField(uint32_t field) const {
    return U32(Offset(directories_[kExportDirectory].address + field));
  }

  // The file offset of a relative virtual address.
  uint32_t Offset(uint32_t address) const {
    // For a section at 0x1000 stored at file offset 0x400, address 0x1010 becomes 0x410. The first
    // section that matches wins.
    for (const Section& section : sections_) {
      if (address >= section.address && address < section.address + section.size) {
        return address - section.address + section.file_offset;
      }
    }
    throw std::runtime_error("address outside every section: " + std::to_string(address));
  }

  uint8_t Byte(uint32_t offset) const {
    // Every read of the image passes through here, so a truncated file ends in an exception and
    // not in a read outside the buffer.
    if (offset >= bytes_.size()) throw std::runtime_error("read past the end of the file");
    return static_cast<uint8_t>(bytes_[offset]);
  }
  uint16_t U16(uint32_t offset) const {
    return static_cast<uint16_t>(Byte(offset) | Byte(offset + 1) << 8);
  }
  uint32_t U32(uint32_t offset) const {
    // Widened to unsigned before the shift, since a high half of 0x8000 or more would not fit a
    // signed int. Bytes 50 45 00 00 give 0x00004550.
    return static_cast<uint32_t>(U16(offset)) | static_cast<uint32_t>(U16(offset + 2)) << 16;
  }
  std::string TextAt(uint32_t address) const {
    std::string text;
    // Only the start is translated; the text is then read on in file order up to its zero byte.
    for (uint32_t offset = Offset(address); Byte(offset) != 0; ++offset) {
      text += static_cast<char>(Byte(offset));
    }
    return text;
  }

  std::vector<char> bytes_;
  std::vector<Directory> directories_;
  std::vector<Section> sections_;
};

std::string Lower(std::string text) {
  // tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

class ExportTable : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each one reads and parses the DLL afresh.
  PeImage image_{KavrelinDllPath()};
};

TEST_F(ExportTable, HoldsExactlyTheNineNamesWithTheirOrdinals) {
  std::map<std::string, uint32_t> expected;
  for (const ExportEntry& entry : kKavrelinExports) expected[entry.name] = entry.ordinal;
  EXPECT_EQ(image_.ExportedLibraryName(), "Kavrelin.dll");
  EXPECT_EQ(image_.OrdinalBase(), 1u);
  // Together with base 1 this fixes the ordinals at 1 to 9. An export without a name would not
  // show in NamedExports but would raise this count.
  EXPECT_EQ(image_.FunctionCount(), 9u);
  EXPECT_EQ(image_.NamedExports(), expected);
  for (uint32_t address : image_.FunctionAddresses()) {
    EXPECT_NE(address, 0u) << "a gap in the ordinals";
    EXPECT_FALSE(image_.IsForwarder(address));
  }
}

TEST_F(ExportTable, ImportsOnlySystemLibraries) {
  const std::vector<std::string> system_libraries = {
      "kernel32.dll", "msvcrt.dll",  "user32.dll",   "gdi32.dll",   "advapi32.dll", "odbc32.dll",
      "comdlg32.dll", "crypt32.dll", "comctl32.dll", "shell32.dll", "ole32.dll",    "oleaut32.dll",
      "winspool.drv", "shlwapi.dll", "uxtheme.dll",  "gdiplus.dll"};
  std::vector<std::string> imported = image_.ImportedLibraries();
  // With an empty list the loop below would check nothing and the test would still pass.
  EXPECT_FALSE(imported.empty());
  for (const std::string& library : imported) {
    // DLL names are not case-sensitive and the list above is in lower case, so KERNEL32.dll has to
    // match kernel32.dll.
    std::string name = Lower(library);
    EXPECT_NE(std::find(system_libraries.begin(), system_libraries.end(), name),
              system_libraries.end())
        << library << " is not a system DLL";
    for (const char* runtime : {"libstdc++", "libgcc", "libwinpthread"}) {
      // rfind from position 0 can match only at the start, so this is a prefix test that holds
      // whatever suffix follows the runtime's name.
      EXPECT_EQ(name.rfind(runtime, 0), std::string::npos) << library;
    }
  }
}

}  // namespace
}  // namespace kavrelin::testing
