// Where the font files of the catalogue (font_catalog.h) are read from, the
// one part of the fonts that differs per platform. The folders are fixed:
// that of the module this code is linked into (Kavrelin.dll or
// libkavrelin.so, or a program that links the library in), then on Linux
// Debian's fonts-dejavu-core folder, which the package depends on. No
// environment variable, working directory or input picks a font file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/truetype_font.h"

namespace kavrelin::render {

// The folders font files are looked for in, first to last.
std::vector<std::filesystem::path> FontFolders();

// The file of that name (such as "DejaVuSans.ttf") in the first folder that
// holds it. Throws std::runtime_error naming the file and the folders when
// none does.
std::filesystem::path FontFilePath(const std::string& file);

// The bytes of a font file (mapped on Linux, read on Windows). Throws
// std::runtime_error naming the file when it cannot be read, is empty or is
// too large to be a font.
FontBytes ReadFontFile(const std::filesystem::path& path);

// A path as UTF-8 text, for messages and for keeping.
std::string PathText(const std::filesystem::path& path);

}  // namespace kavrelin::render
