// The PDF writer's fonts on Windows: the shipped DejaVu files beside the
// library (the same files GDI measures with, shipped_fonts.h), read with
// HarfBuzz. A font of the catalogue is its family's file in its style; a
// character that file lacks comes from DejaVu Sans in the same style, as
// fontconfig's fallback gives it on Linux. Advances are HarfBuzz's at the
// scale pango uses (1/1024 point at 72 per inch), so runs are placed as in
// the Linux build's PDF.
#include <hb-ot.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/font_cache.h"
#include "platform/render/font_catalog.h"
#include "platform/render/pdf_fonts.h"
#include "platform/render/shipped_fonts.h"
#include "platform/sys/ascii_case.h"
#include "platform/sys/wide_text_win32.h"

namespace kavrelin::render {
namespace {

constexpr int kUnitsPerPoint = 1024;  // pango's units at 72 per inch

struct FamilyFiles {
  const char* family;
  const char* files[4];  // regular, bold, italic, bold italic
};

// The file of each catalogue family and style (cmake/KavrelinFonts.cmake
// ships them); the first is the fallback.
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

const char* FallbackFileOf(const Font& font) { return kFamilyFiles[0].files[StyleIndex(font)]; }

// A face whose blob owns the file's bytes.
HbFaceOwner LoadFace(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  if (!file)
    throw std::runtime_error("PDF: the font file " + sys::Narrow(path) + " cannot be read");
  auto bytes = std::make_unique<std::string>(std::istreambuf_iterator<char>(file),
                                             std::istreambuf_iterator<char>());
  if (bytes->empty())
    throw std::runtime_error("PDF: the font file " + sys::Narrow(path) + " cannot be read");
  const char* data = bytes->data();
  const auto length = static_cast<unsigned>(bytes->size());
  const HbBlobOwner blob(
      hb_blob_create(data, length, HB_MEMORY_MODE_READONLY, bytes.release(),
                     [](void* owned) { delete static_cast<std::string*>(owned); }));
  HbFaceOwner face(hb_face_create(blob.get(), 0));
  if (hb_face_get_glyph_count(face.get()) == 0)
    throw std::runtime_error("PDF: the font file " + sys::Narrow(path) + " is not a font");
  return face;
}

struct LoadedFace {
  std::string file;
  FaceTables tables;
};

struct SizedFace {
  int face_index = -1;
  HbFontOwner font;  // at the font's size, in 1/1024 point
};

struct FontData {
  SizedFace primary, fallback;
  const char* primary_file = nullptr;
  const char* fallback_file = nullptr;
  double size_pt = 0;
};

class ShippedFonts final : public PdfFonts {
 public:
  void SetFont(const Font& font) override {
    font_ = &cache_.ForFont(font, [&](const Font& wanted, FontData& data) {
      data.size_pt = wanted.size_tenths_pt / 10.0;
      data.primary_file = FileOf(wanted);
      data.fallback_file = FallbackFileOf(wanted);
    });
    // Loaded here, not when the entry is made: a file that cannot be read
    // fails this document and is tried again for the next.
    FontData& data = font_->font;
    if (!data.primary.font) data.primary = Sized(FaceIndex(data.primary_file), data.size_pt);
  }

  PdfGlyph Glyph(char32_t code_point) override {
    return Cache::Char(*font_, code_point, [this](Cache::Entry& entry, char32_t wanted) {
      return Make(entry, wanted);
    });
  }

  const FaceTables& Face(int face_index) override {
    return faces_[static_cast<std::size_t>(face_index)]->tables;
  }
  SubsetCache& Subsets() override { return subsets_; }

 private:
  using Cache = FontCache<FontData, PdfGlyph>;

  PdfGlyph Make(Cache::Entry& entry, char32_t code_point) {
    PdfGlyph glyph;
    // Control characters draw nothing and take no room, as in pango.
    if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) return glyph;
    FontData& data = entry.font;
    hb_codepoint_t id = 0;
    SizedFace* from = &data.primary;
    if (!hb_font_get_nominal_glyph(from->font.get(), code_point, &id)) {
      if (!data.fallback.font) data.fallback = Sized(FaceIndex(data.fallback_file), data.size_pt);
      from = &data.fallback;
      if (!hb_font_get_nominal_glyph(from->font.get(), code_point, &id)) {
        // No shipped face has it: it keeps the room of the missing glyph.
        glyph.advance_pt = Advance(data.primary, 0);
        return glyph;
      }
    }
    glyph.face_index = from->face_index;
    glyph.index = id;
    glyph.advance_pt = Advance(*from, id);
    return glyph;
  }

  static double Advance(const SizedFace& face, hb_codepoint_t id) {
    return hb_font_get_glyph_h_advance(face.font.get(), id) / static_cast<double>(kUnitsPerPoint);
  }

  SizedFace Sized(int face_index, double size_pt) {
    SizedFace sized;
    sized.face_index = face_index;
    sized.font.reset(
        hb_font_create(faces_[static_cast<std::size_t>(face_index)]->tables.hb_face.get()));
    const int scale = static_cast<int>(std::lround(size_pt * kUnitsPerPoint));
    hb_font_set_scale(sized.font.get(), scale, scale);
    return sized;
  }

  int FaceIndex(const char* file) {
    for (std::size_t index = 0; index < faces_.size(); ++index)
      if (faces_[index]->file == file) return static_cast<int>(index);
    auto face = std::make_unique<LoadedFace>();
    face->file = file;
    face->tables.hb_face = LoadFace(ShippedFontFolder() + sys::Wide(file));
    ReadFaceTables(face->tables);
    faces_.push_back(std::move(face));
    return static_cast<int>(faces_.size() - 1);
  }

  Cache cache_;
  Cache::Entry* font_ = nullptr;
  std::vector<std::unique_ptr<LoadedFace>> faces_;
  SubsetCache subsets_;
};

}  // namespace

PdfFonts& ProcessPdfFonts() {
  static ShippedFonts fonts;
  return fonts;
}

}  // namespace kavrelin::render
