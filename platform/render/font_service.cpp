#include "platform/render/font_service.h"

#include <stdexcept>

#include "platform/render/font_files.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::render {
namespace {

constexpr int kUnitsPerPoint = 1024;

struct FamilyFiles {
  const char* family;
  const char* files[4];  // regular, bold, italic, bold italic
};

// The file of each catalogue family and style (cmake/KavrelinFonts.cmake
// ships them); the first family is the fallback, and the font of a family
// outside the catalogue.
constexpr FamilyFiles kFamilyFiles[] = {
    {"DejaVu Sans",
     {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
      "DejaVuSans-BoldOblique.ttf"}},
    {"DejaVu Serif",
     {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
      "DejaVuSerif-BoldItalic.ttf"}},
    {"DejaVu Sans Mono",
     {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
      "DejaVuSansMono-BoldOblique.ttf"}},
};

int StyleIndex(const Font& font) { return (font.bold ? 1 : 0) + (font.italic ? 2 : 0); }

const char* FileOf(const Font& font) {
  for (const FamilyFiles& known : kFamilyFiles)
    if (sys::EqualsIgnoringAsciiCase(font.family, known.family))
      return known.files[StyleIndex(font)];
  return kFamilyFiles[0].files[StyleIndex(font)];
}

// Control characters draw nothing and take no room.
bool IsControl(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

// Unicode's default ignorable characters (a soft hyphen, the zero-width
// space and joiners, the byte order mark, variation selectors...): shaping
// hides them, so they draw nothing and take no room, whatever glyph the
// font has for them.
bool IsDefaultIgnorable(char32_t c) {
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 ||
         c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// The face of the file's bytes.
TrueTypeFont LoadFace(const std::filesystem::path& path) {
  try {
    return TrueTypeFont(ReadFontFile(path));
  } catch (const FontFormatError& error) {
    throw std::runtime_error("the font file " + PathText(path) +
                             " is not a TrueType font the reports can use: " + error.what());
  }
}

int ToMicrometres(int units) {
  return static_cast<int>(
      std::lround(units / static_cast<double>(kUnitsPerPoint) * kMicrometresPerPoint));
}

}  // namespace

FontService& FontService::Instance() {
  static FontService service;
  return service;
}

FontService::FontService() = default;
FontService::~FontService() = default;

FontService::FontEntry& FontService::ForFont(const Font& font) {
  FontEntry& entry = fonts_.ForFont(font, [](const Font& wanted, FontInfo& info) {
    info.file = FileOf(wanted);
    info.fallback_file = kFamilyFiles[0].files[StyleIndex(wanted)];
    // In whole 1/1024 points, cut as a size in tenths of a point always
    // was, so measures stay those of earlier releases at every size.
    info.scale = wanted.size_tenths_pt * kUnitsPerPoint / 10;
  });
  // Loaded here, not when the entry is made: a file that cannot be read
  // fails this document and is looked for again for the next.
  FontInfo& info = entry.font;
  if (!info.primary.loaded()) {
    info.primary = Sized(info.file, info.scale);
    info.extents.ascent_um = ToMicrometres(info.primary.font.Ascender());
    info.extents.descent_um = ToMicrometres(-info.primary.font.Descender());
  }
  return entry;
}

CharInfo FontService::Measure(FontEntry& entry, char32_t code_point) {
  CharInfo info;
  if (IsControl(code_point) || IsDefaultIgnorable(code_point)) return info;
  FontInfo& font = entry.font;
  const SizedFace* from = &font.primary;
  unsigned id = Face(from->face_index).font.GlyphOf(code_point);
  if (id == 0) {
    if (!font.fallback.loaded()) font.fallback = Sized(font.fallback_file, font.scale);
    from = &font.fallback;
    id = Face(from->face_index).font.GlyphOf(code_point);
    // No shipped face has it: the room of the missing glyph, nothing drawn.
    if (id == 0) from = &font.primary;
  }
  const int advance = from->font.Advance(id);
  info.glyph.advance_pt = advance / static_cast<double>(kUnitsPerPoint);
  info.advance_um = info.glyph.advance_pt * kMicrometresPerPoint;
  if (id != 0) {
    info.glyph.face_index = from->face_index;
    info.glyph.index = id;
  }
  return info;
}

SizedFace FontService::Sized(const char* file, int scale) {
  SizedFace sized;
  sized.face_index = FaceIndex(file);
  sized.font = ScaledFont(Face(sized.face_index).font, scale);
  return sized;
}

int FontService::FaceIndex(const char* file) {
  for (std::size_t index = 0; index < faces_.size(); ++index)
    if (faces_[index]->file == file) return static_cast<int>(index);
  const std::filesystem::path path = FontFilePath(file);
  auto face = std::make_unique<FaceInfo>();
  face->file = file;
  face->path = PathText(path);
  face->font = LoadFace(path);
  ReadFaceTables(*face);
  faces_.push_back(std::move(face));
  return static_cast<int>(faces_.size() - 1);
}

const char* FontFileName(const Font& font) { return FileOf(font); }

}  // namespace kavrelin::render
