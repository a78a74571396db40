#include "platform/render/pdf_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kavrelin_version.h"
#include "platform/render/font_service.h"
#include "platform/render/image.h"
#include "platform/render/outline.h"
#include "platform/render/pdf_archive.h"
#include "platform/render/text_metrics.h"
#include "platform/render/truetype_subset.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

constexpr double kPointsPerMicrometre = 1.0 / kMicrometresPerPoint;
constexpr const char* kProducer = "Kavrelin " KAVRELIN_VERSION;
// libdeflate's fastest level for every stream: content streams are large
// and simple, and the font subsets small (level 6 made a 1k-row list 115
// bytes smaller, for a second compressor to set up and 2 % of its time).
constexpr int kContentCompression = 1;
constexpr int kFontCompression = 1;
// Images are few and small (logos, signatures) and often printed on every
// page: a stronger level pays for itself.
constexpr int kImageCompression = 6;
constexpr int kMaxCompression = 12;

// Appends a number with at most two decimals, without printf's cost.
void AppendNumber(std::string& out, double value) {
  long long hundredths = static_cast<long long>(value * 100 + (value < 0 ? -0.5 : 0.5));
  char text[32];
  char* end = text;
  if (hundredths < 0) {
    *end++ = '-';
    hundredths = -hundredths;
  }
  end = std::to_chars(end, text + sizeof text - 3, hundredths / 100).ptr;
  const int fraction = static_cast<int>(hundredths % 100);
  if (fraction != 0) {
    *end++ = '.';
    *end++ = static_cast<char>('0' + fraction / 10);
    if (fraction % 10) *end++ = static_cast<char>('0' + fraction % 10);
  }
  out.append(text, end);
}

void AppendHex4(std::string& out, unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  const char hex[4] = {kDigits[(value >> 12U) & 0xFU], kDigits[(value >> 8U) & 0xFU],
                       kDigits[(value >> 4U) & 0xFU], kDigits[value & 0xFU]};
  out.append(hex, sizeof hex);
}

// A glyph id in a text string: its two bytes as they are (half the size of
// hex, so half the compressing), escaped where a literal string needs it.
// Writes at most four bytes at out.
char* PutGlyphId(char* out, unsigned glyph_id) {
  for (const unsigned byte : {(glyph_id >> 8U) & 0xFFU, glyph_id & 0xFFU}) {
    switch (byte) {
      case '(':
      case ')':
      case '\\':
        *out++ = '\\';
        *out++ = static_cast<char>(byte);
        break;
      case '\r':  // a bare CR would be read as an end of line
        *out++ = '\\';
        *out++ = 'r';
        break;
      default:
        *out++ = static_cast<char>(byte);
    }
  }
  return out;
}

void AppendColor(std::string& out, const Color& color, const char* operation) {
  AppendNumber(out, color.red / 255.0);
  out += ' ';
  AppendNumber(out, color.green / 255.0);
  out += ' ';
  AppendNumber(out, color.blue / 255.0);
  out += operation;
}

// Streams are compressed with libdeflate: the same zlib format as zlib's,
// in a fraction of the time (zlib was a quarter of a long report's cost).
struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};
using CompressorOwner = std::unique_ptr<libdeflate_compressor, CompressorFree>;

void DeflateInto(const std::string& data, int level, std::string& out) {
  // One compressor per level for the process; a compressor is cheap to keep
  // and costly to make.
  static CompressorOwner compressors[kMaxCompression + 1];
  CompressorOwner& compressor = compressors[level];
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  if (!compressor) throw std::runtime_error("PDF: compression failed");
  out.resize(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
  const std::size_t size =
      libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
  if (size == 0) throw std::runtime_error("PDF: compression failed");
  out.resize(size);
}

std::string Deflate(const std::string& data, int level) {
  std::string out;
  DeflateInto(data, level, out);
  return out;
}

// A text string in UTF-16BE hex, as PDF wants for non-Latin-1 titles.
std::string PdfTextString(const std::string& text) {
  std::string out = "<FEFF";
  for (char16_t unit : sys::Utf8ToUtf16(text)) AppendHex4(out, unit);
  return out + ">";
}

// What each embedded face needs at the end: the glyphs used, their widths
// and characters, in flat tables indexed by glyph id (a page of text marks
// thousands of glyphs; a map search for each was most of the page's cost).
struct FaceUse {
  static constexpr int kUnused = -1;

  int font_object = 0;            // 0: the face is not used in this document
  std::vector<int> widths;        // by glyph id: width per 1000 em, or kUnused
  std::vector<char32_t> unicode;  // by glyph id: the character it draws
  std::vector<unsigned> Glyphs() const {
    std::vector<unsigned> glyphs;
    for (std::size_t glyph_id = 0; glyph_id < widths.size(); ++glyph_id)
      if (widths[glyph_id] != kUnused) glyphs.push_back(static_cast<unsigned>(glyph_id));
    return glyphs;
  }
  void Mark(unsigned glyph_id, double advance_pt, double size_pt, char32_t code_point) {
    if (glyph_id >= widths.size()) {
      widths.resize(glyph_id + 1, kUnused);
      unicode.resize(glyph_id + 1, 0);
    }
    if (widths[glyph_id] != kUnused) return;
    widths[glyph_id] = static_cast<int>(std::lround(advance_pt / size_pt * 1000));
    unicode[glyph_id] = code_point;
  }
};

// The file being written: objects go out as they are made, through a buffer,
// so a long report never holds its whole PDF in memory.
class PdfFile {
 public:
  explicit PdfFile(const std::string& path)
      : path_(path), file_(sys::FileSystemPath(path), std::ios::binary | std::ios::trunc) {
    if (!file_) throw std::runtime_error("Cannot write the file " + path_);
    out_ = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    Reserve();  // 1: catalog
    Reserve();  // 2: pages
    Reserve();  // 3: shared resources
  }

  int Reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
  }

  void Object(int number, const std::string& body) {
    offsets_[static_cast<std::size_t>(number - 1)] = Position();
    out_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    FlushWhenFull();
  }

  void Stream(int number, const std::string& dictionary, const std::string& data) {
    offsets_[static_cast<std::size_t>(number - 1)] = Position();
    out_ += std::to_string(number) + " 0 obj\n<<" + dictionary + " /Length " +
            std::to_string(data.size()) + ">>\nstream\n";
    out_ += data;
    out_ += "\nendstream\nendobj\n";
    FlushWhenFull();
  }

  // Ends the file: the cross-reference table and the trailer, with a file
  // identifier made from the bytes written when with_id is set.
  void Finish(int info_object, bool with_id) {
    const std::size_t xref = Position();
    std::string id;
    if (with_id) {
      Hash(out_);
      char text[80];
      std::snprintf(
          text, sizeof text, " /ID [<%016llX%016llX> <%016llX%016llX>]",
          static_cast<unsigned long long>(hash_[0]), static_cast<unsigned long long>(hash_[1]),
          static_cast<unsigned long long>(hash_[0]), static_cast<unsigned long long>(hash_[1]));
      id = text;
    }
    out_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (std::size_t offset : offsets_) {
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
      out_ += line;
    }
    out_ += "trailer\n<</Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R /Info " +
            std::to_string(info_object) + " 0 R" + id + ">>\nstartxref\n" + std::to_string(xref) +
            "\n%%EOF\n";
    Flush();
    file_.close();
    if (!file_) throw std::runtime_error("Cannot write the file " + path_);
  }

 private:
  static constexpr std::size_t kBufferSize = 1u << 20;

  std::size_t Position() const { return written_ + out_.size(); }
  void FlushWhenFull() {
    if (out_.size() >= kBufferSize) Flush();
  }
  // Two 64-bit FNV-1a sums of everything written, for the file identifier:
  // the same document gives the same identifier, another one another.
  void Hash(const std::string& bytes) {
    constexpr std::uint64_t kPrime = 1099511628211ULL;
    for (const char byte : bytes) {
      hash_[0] = (hash_[0] ^ static_cast<unsigned char>(byte)) * kPrime;
      hash_[1] = (hash_[1] ^ static_cast<unsigned char>(byte) ^ 0x5AU) * kPrime;
    }
  }
  void Flush() {
    Hash(out_);
    file_.write(out_.data(), static_cast<std::streamsize>(out_.size()));
    if (!file_) throw std::runtime_error("Cannot write the file " + path_);
    written_ += out_.size();
    out_.clear();
  }

  std::string path_;
  std::ofstream file_;
  std::size_t written_ = 0;
  std::string out_;
  std::vector<std::size_t> offsets_;
  std::uint64_t hash_[2] = {14695981039346656037ULL, 1469598103934665603ULL};
};

// When the document was made: SOURCE_DATE_EPOCH (seconds since 1970, UTC)
// when it is set to a number, so that builds and golden files can be
// reproduced; otherwise now.
std::int64_t CreationTime() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && seconds >= 0) return seconds;
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

// A PDF date in UTC, "(D:20260519120000Z)".
std::string PdfDate(std::int64_t seconds) { return "(" + PdfDateText(CivilTimeOf(seconds)) + ")"; }

class PdfWriter {
 public:
  explicit PdfWriter(const std::string& path) : file_(path) {}

  void Write(const Document& document) {
    std::vector<int> page_objects;
    for (const Page& page : document.pages) page_objects.push_back(WritePage(page));
    if (document.pages.empty()) page_objects.push_back(WritePage(Page{}));
    std::string kids;
    for (int object : page_objects) kids += std::to_string(object) + " 0 R ";
    file_.Object(2, "<</Type /Pages /Kids [" + kids + "] /Count " +
                        std::to_string(page_objects.size()) + ">>");
    const int outlines = WriteOutlines(DocumentOutline(document), page_objects);
    const std::int64_t created = CreationTime();
    const bool archive = document.pdf_profile == PdfProfile::PdfA2b;
    file_.Object(1, "<</Type /Catalog /Pages 2 0 R /Outlines " + std::to_string(outlines) + " 0 R" +
                        (archive ? ArchiveEntries(document, created) : "") + ">>");
    WriteFonts();
    const int info = file_.Reserve();
    const std::string date = PdfDate(created);
    file_.Object(info, "<</Producer (" + std::string(kProducer) + ") /Title " +
                           PdfTextString(document.title) + " /CreationDate " + date + " /ModDate " +
                           date + ">>");
    file_.Finish(info, archive);
  }

 private:
  // The outline as bookmarks, open, each leading to its page; returns the
  // object number of the outline dictionary.
  int WriteOutlines(const OutlineNode& root, const std::vector<int>& page_objects) {
    const int outlines = file_.Reserve();
    const int item = file_.Reserve();
    const int count = WriteOutlineItem(root, item, outlines, 0, 0, page_objects);
    file_.Object(outlines, "<</Type /Outlines /First " + Reference(item) + " /Last " +
                               Reference(item) + " /Count " + std::to_string(count) + ">>");
    return outlines;
  }

  // Writes node as object number with its children; the number of items it
  // shows open (itself and its descendants).
  int WriteOutlineItem(const OutlineNode& node, int number, int parent, int previous, int next,
                       const std::vector<int>& page_objects) {
    std::vector<int> children;
    for (std::size_t index = 0; index < node.children.size(); ++index)
      children.push_back(file_.Reserve());
    int shown = 1;
    for (std::size_t index = 0; index < children.size(); ++index) {
      shown += WriteOutlineItem(
          node.children[index], children[index], number, index > 0 ? children[index - 1] : 0,
          index + 1 < children.size() ? children[index + 1] : 0, page_objects);
    }
    const std::size_t page = std::min(node.page_index, page_objects.size() - 1);
    std::string body = "<</Title " + PdfTextString(node.title) + " /Parent " + Reference(parent) +
                       " /Dest [" + Reference(page_objects[page]) + " /Fit]";
    if (previous != 0) body += " /Prev " + Reference(previous);
    if (next != 0) body += " /Next " + Reference(next);
    if (!children.empty()) {
      body += " /First " + Reference(children.front()) + " /Last " + Reference(children.back()) +
              " /Count " + std::to_string(shown - 1);
    }
    file_.Object(number, body + ">>");
    return shown;
  }

  static std::string Reference(int number) { return std::to_string(number) + " 0 R"; }

  // PDF/A-2b's entries of the catalog: the metadata (XMP, not compressed,
  // as the profile wants it readable) saying what the document information
  // says, and the sRGB output intent with its ICC profile, which every
  // DeviceRGB and DeviceGray colour of the pages is then read in.
  std::string ArchiveEntries(const Document& document, std::int64_t created) {
    const int metadata = file_.Reserve();
    file_.Stream(metadata, "/Type /Metadata /Subtype /XML",
                 XmpPacket(document.title, kProducer, CivilTimeOf(created)));
    const int profile = file_.Reserve();
    const std::string_view icc = SrgbIccProfile();
    file_.Stream(profile, "/N 3 /Filter /FlateDecode",
                 Deflate(std::string(icc), kImageCompression));
    const std::string condition = kSrgbOutputCondition;
    return " /Metadata " + Reference(metadata) +
           " /OutputIntents [<</Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (" +
           condition + ") /Info (" + condition +
           ") /RegistryName (http://www.color.org) /DestOutputProfile " + Reference(profile) +
           ">>]";
  }

  int WritePage(const Page& page) {
    page_height_pt_ = page.height_um * kPointsPerMicrometre;
    std::string& content = content_;  // its buffer kept from page to page
    content.clear();
    for (const RectShape& rect : page.rects) AppendRect(content, rect);
    for (const ImageShape& image : page.images) AppendImage(content, image);
    for (const LineShape& line : page.lines) AppendLine(content, line);
    content += "BT\n";
    text_color_known_ = false;
    text_face_ = -1;
    for (const TextRun& run : page.texts) AppendText(content, run);
    content += "ET\n";
    for (const TextRun& run : page.texts)
      if (run.font.underline) AppendUnderline(content, run);
    const int contents = file_.Reserve();
    DeflateInto(content, kContentCompression, deflated_);
    file_.Stream(contents, "/Filter /FlateDecode", deflated_);
    const int page_object = file_.Reserve();
    std::string box;
    AppendNumber(box, page.width_um * kPointsPerMicrometre);
    box += ' ';
    AppendNumber(box, page_height_pt_);
    file_.Object(page_object, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 " + box +
                                  "] /Resources 3 0 R /Contents " + std::to_string(contents) +
                                  " 0 R>>");
    return page_object;
  }

  void AppendPoint(std::string& out, double x_um, double y_um) {
    AppendNumber(out, x_um * kPointsPerMicrometre);
    out += ' ';
    AppendNumber(out, page_height_pt_ - y_um * kPointsPerMicrometre);
  }

  void AppendRect(std::string& out, const RectShape& rect) {
    const auto box = [&] {
      AppendPoint(out, rect.left_um, rect.top_um + rect.height_um);
      out += ' ';
      AppendNumber(out, rect.width_um * kPointsPerMicrometre);
      out += ' ';
      AppendNumber(out, rect.height_um * kPointsPerMicrometre);
      out += " re ";
    };
    if (rect.filled) {
      AppendColor(out, rect.fill_color, " rg ");
      box();
      out += "f\n";
    }
    if (rect.pen_width_um > 0) {
      AppendColor(out, rect.pen_color, " RG ");
      AppendNumber(out, rect.pen_width_um * kPointsPerMicrometre);
      out += " w ";
      box();
      out += "S\n";
    }
  }

  // The picture clipped to its frame, then the frame's border.
  void AppendImage(std::string& out, const ImageShape& shape) {
    const auto box = [&](int left_um, int top_um, int width_um, int height_um) {
      AppendPoint(out, left_um, top_um + height_um);
      out += ' ';
      AppendNumber(out, width_um * kPointsPerMicrometre);
      out += ' ';
      AppendNumber(out, height_um * kPointsPerMicrometre);
    };
    if (shape.image && shape.width_um > 0 && shape.height_um > 0) {
      const int name = ImageName(shape.image);
      out += "q ";
      box(shape.frame_left_um, shape.frame_top_um, shape.frame_width_um, shape.frame_height_um);
      out += " re W n ";
      AppendNumber(out, shape.width_um * kPointsPerMicrometre);
      out += " 0 0 ";
      AppendNumber(out, shape.height_um * kPointsPerMicrometre);
      out += ' ';
      AppendPoint(out, shape.left_um, shape.top_um + shape.height_um);
      out += " cm /Im" + std::to_string(name) + " Do Q\n";
    }
    if (shape.pen_width_um > 0) {
      AppendColor(out, shape.pen_color, " RG ");
      AppendNumber(out, shape.pen_width_um * kPointsPerMicrometre);
      out += " w ";
      box(shape.frame_left_um, shape.frame_top_um, shape.frame_width_um, shape.frame_height_um);
      out += " re S\n";
    }
  }

  // The resource name of a picture: each one is written once, when first
  // used, however often it prints; the same file decoded twice (one logo
  // in many rows) is still one object.
  int ImageName(const std::shared_ptr<const Image>& image) {
    const std::string_view file = image->file;
    if (const auto found = image_names_.find(file); found != image_names_.end())
      return found->second;
    const int name = static_cast<int>(image_objects_.size());
    image_objects_.push_back(WriteImage(*image));
    images_kept_.push_back(image);  // its file is the key
    image_names_.emplace(file, name);
    return name;
  }

  // A JPEG goes in as it is; a PNG as its deflated colour, with its alpha
  // (if any pixel is not opaque) as a soft mask.
  int WriteImage(const Image& image) {
    const std::string size = " /Width " + std::to_string(image.width_px) + " /Height " +
                             std::to_string(image.height_px) + " /BitsPerComponent 8";
    const int object = file_.Reserve();
    if (image.format == ImageFormat::Jpeg) {
      const char* space = image.jpeg_components == 1 ? "/DeviceGray" : "/DeviceRGB";
      file_.Stream(
          object,
          "/Type /XObject /Subtype /Image" + size + " /ColorSpace " + space + " /Filter /DCTDecode",
          image.file);
      return object;
    }
    std::string mask;
    if (!image.alpha.empty()) {
      const int mask_object = file_.Reserve();
      const std::string alpha(image.alpha.begin(), image.alpha.end());
      file_.Stream(
          mask_object,
          "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /Filter /FlateDecode",
          Deflate(alpha, kImageCompression));
      mask = " /SMask " + Reference(mask_object);
    }
    const std::string rgb(image.rgb.begin(), image.rgb.end());
    file_.Stream(object,
                 "/Type /XObject /Subtype /Image" + size +
                     " /ColorSpace /DeviceRGB /Filter /FlateDecode" + mask,
                 Deflate(rgb, kImageCompression));
    return object;
  }

  void AppendLine(std::string& out, const LineShape& line) {
    AppendColor(out, line.color, " RG ");
    AppendNumber(out, line.width_um * kPointsPerMicrometre);
    out += " w ";
    AppendPoint(out, line.x1_um, line.y1_um);
    out += " m ";
    AppendPoint(out, line.x2_um, line.y2_um);
    out += " l S\n";
  }

  double RunLeftPt(const TextRun& run, double width_pt) {
    const double left_pt = run.left_um * kPointsPerMicrometre;
    const double box_pt = run.width_um * kPointsPerMicrometre;
    if (run.alignment == Alignment::Right) return left_pt + box_pt - width_pt;
    if (run.alignment == Alignment::Center) return left_pt + (box_pt - width_pt) / 2;
    return left_pt;
  }

  // Looks the glyphs of a run up once, for both its width and its text;
  // returns its width.
  double LookUpGlyphs(const TextRun& run) {
    FontService::FontEntry& font = fonts_.ForFont(run.font);
    run_glyphs_.clear();
    double width_pt = 0;
    std::size_t offset = 0;
    while (offset < run.text.size()) {
      const auto byte = static_cast<unsigned char>(run.text[offset]);
      const char32_t code_point =
          byte < 0x80 ? (++offset, byte) : sys::NextCodePoint(run.text, offset);
      const GlyphInfo& glyph = fonts_.Glyph(font, code_point);
      width_pt += glyph.advance_pt;
      run_glyphs_.push_back({glyph, code_point});
    }
    return width_pt;
  }

  // A run as text segments, one per face (a fallback face for characters
  // the font lacks starts a segment of its own). The colour and the font
  // are set only where they change: they stay in force from one run to
  // the next inside the page's text object.
  void AppendText(std::string& out, const TextRun& run) {
    if (run.text.empty()) return;
    const double size_pt = run.font.size_tenths_pt / 10.0;
    double x_pt = RunLeftPt(run, LookUpGlyphs(run));
    const double y_pt = page_height_pt_ - (run.top_um + run.baseline_um) * kPointsPerMicrometre;
    if (!text_color_known_ || run.font.color != text_color_) {
      AppendColor(out, run.font.color, " rg\n");
      text_color_ = run.font.color;
      text_color_known_ = true;
    }
    int open_face = -1;
    FaceUse* open_use = nullptr;
    char bytes[256];  // the segment's glyph ids, appended in pieces
    char* end = bytes;
    const auto close_segment = [&] {
      out.append(bytes, end);
      end = bytes;
      out += ") Tj\n";
    };
    for (const RunGlyph& entry : run_glyphs_) {
      const GlyphInfo& glyph = entry.glyph;
      if (glyph.face_index != open_face) {
        if (open_face >= 0) close_segment();
        open_face = glyph.face_index;
        if (open_face >= 0) {
          open_use = &Use(open_face);
          StartSegment(out, *open_use, open_face, run.font.size_tenths_pt, size_pt, x_pt, y_pt);
        }
      }
      if (open_face >= 0) {
        if (end + 4 > bytes + sizeof bytes) {
          out.append(bytes, end);
          end = bytes;
        }
        end = PutGlyphId(end, glyph.index);
        open_use->Mark(glyph.index, glyph.advance_pt, size_pt, entry.code_point);
      }
      x_pt += glyph.advance_pt;
    }
    if (open_face >= 0) close_segment();
  }

  FaceUse& Use(int face_index) {
    const auto index = static_cast<std::size_t>(face_index);
    if (index >= uses_.size()) uses_.resize(index + 1);
    return uses_[index];
  }

  void StartSegment(std::string& out, FaceUse& use, int face_index, int size_tenths_pt,
                    double size_pt, double x_pt, double y_pt) {
    if (use.font_object == 0) use.font_object = file_.Reserve();
    if (face_index != text_face_ || size_tenths_pt != text_size_tenths_pt_) {
      char name[16] = "/F";
      char* name_end = std::to_chars(name + 2, name + sizeof name, face_index).ptr;
      *name_end++ = ' ';
      out.append(name, name_end);
      AppendNumber(out, size_pt);
      out += " Tf ";
      text_face_ = face_index;
      text_size_tenths_pt_ = size_tenths_pt;
    }
    out += "1 0 0 1 ";
    AppendNumber(out, x_pt);
    out += ' ';
    AppendNumber(out, y_pt);
    out += " Tm (";
  }

  void AppendUnderline(std::string& out, const TextRun& run) {
    const double size_pt = run.font.size_tenths_pt / 10.0;
    const double width_pt = LookUpGlyphs(run);
    const double x_pt = RunLeftPt(run, width_pt);
    const double baseline_pt =
        page_height_pt_ - (run.top_um + run.baseline_um) * kPointsPerMicrometre;
    const double thickness_pt = size_pt * kUnderlineThicknessPerEm;
    AppendColor(out, run.font.color, " rg ");
    AppendNumber(out, x_pt);
    out += ' ';
    AppendNumber(out, baseline_pt - size_pt * kUnderlineOffsetPerEm - thickness_pt);
    out += ' ';
    AppendNumber(out, width_pt);
    out += ' ';
    AppendNumber(out, thickness_pt);
    out += " re f\n";
  }

  void WriteFonts();
  void WriteFont(int face_index, const FaceUse& use);

  struct RunGlyph {
    GlyphInfo glyph;
    char32_t code_point;
  };

  PdfFile file_;
  FontService& fonts_ = FontService::Instance();
  std::vector<int> image_objects_;  // by image name (/Im<index>)
  std::vector<std::shared_ptr<const Image>> images_kept_;
  std::unordered_map<std::string_view, int> image_names_;  // by file bytes
  std::vector<FaceUse> uses_;                              // by face index
  std::string content_, deflated_;
  std::vector<RunGlyph> run_glyphs_;  // the run being written
  double page_height_pt_ = 0;
  // The text state inside the page's text object.
  bool text_color_known_ = false;
  Color text_color_;
  int text_face_ = -1;
  int text_size_tenths_pt_ = 0;
};

std::string ToUnicodeMap(const FaceUse& use) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> "
      "<FFFF>\nendcodespacerange\n";
  const std::vector<unsigned> glyphs = use.Glyphs();
  auto glyph = glyphs.begin();
  while (glyph != glyphs.end()) {
    std::string chunk;
    int count = 0;
    for (; glyph != glyphs.end() && count < 100; ++glyph, ++count) {
      chunk += '<';
      AppendHex4(chunk, *glyph);
      chunk += "> <";
      std::string text;
      sys::AppendUtf8(text, use.unicode[*glyph]);
      for (char16_t unit : sys::Utf8ToUtf16(text)) AppendHex4(chunk, unit);
      chunk += ">\n";
    }
    map += std::to_string(count) + " beginbfchar\n" + chunk + "endbfchar\n";
  }
  return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// The font file cut down to the glyphs the document uses, their ids kept
// (the page contents name glyphs by id). Faces are TrueType (the fonts
// refuse others when they read them); one whose outlines cannot be cut is
// embedded whole.
std::string SubsetFontFile(const TrueTypeFont& face, const std::vector<unsigned>& glyphs) {
  if (std::string cut = SubsetTrueType(face, glyphs); !cut.empty()) return cut;
  const ByteView file = face.File();
  return std::string(reinterpret_cast<const char*>(file.data()), file.size());
}

// Subset fonts are named with a tag of six capitals and "+", as PDF asks;
// the tag follows from the face's name and the glyphs, so the same document
// gives the same file and two faces whose glyph ids agree (DejaVu Sans and
// Serif often do) still get two tags.
std::string SubsetTag(const std::string& postscript_name, const std::vector<unsigned>& glyphs) {
  std::uint32_t hash = 2166136261u;
  for (const char letter : postscript_name)
    hash = (hash ^ static_cast<unsigned char>(letter)) * 16777619u;
  for (const unsigned glyph_id : glyphs) hash = (hash ^ glyph_id) * 16777619u;
  std::string tag;
  for (int letter = 0; letter < 6; ++letter, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag + "+";
}

// The subset of a face, deflated. The same glyphs of the same face give the
// same file, so the fonts keep it for the next document.
const SubsetFile& FontFileFor(FontService& fonts, int face_index,
                              const std::vector<unsigned>& glyphs) {
  if (const SubsetFile* kept = fonts.Subsets().Find(face_index, glyphs)) return *kept;
  SubsetFile made;
  const std::string font_file = SubsetFontFile(fonts.Face(face_index).font, glyphs);
  made.length = font_file.size();
  made.deflated = Deflate(font_file, kFontCompression);
  fonts.Subsets().Keep(face_index, glyphs, std::move(made));
  return *fonts.Subsets().Find(face_index, glyphs);
}

void PdfWriter::WriteFont(int face_index, const FaceUse& use) {
  const FaceTables& face = fonts_.Face(face_index);
  const std::vector<unsigned> glyphs = use.Glyphs();
  const SubsetFile& font_file = FontFileFor(fonts_, face_index, glyphs);
  const std::string bbox = std::to_string(face.bbox[0]) + " " + std::to_string(face.bbox[1]) + " " +
                           std::to_string(face.bbox[2]) + " " + std::to_string(face.bbox[3]);
  const std::string ascent = std::to_string(face.ascent);
  const std::string descent = std::to_string(face.descent);

  const std::string name = SubsetTag(face.postscript_name, glyphs) + face.postscript_name;
  const int font_file_object = file_.Reserve();
  file_.Stream(font_file_object,
               "/Filter /FlateDecode /Length1 " + std::to_string(font_file.length),
               font_file.deflated);
  const int descriptor = file_.Reserve();
  file_.Object(descriptor, "<</Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [" +
                               bbox + "] /ItalicAngle 0 /Ascent " + ascent + " /Descent " +
                               descent + " /CapHeight " + ascent + " /StemV 80 /FontFile2 " +
                               std::to_string(font_file_object) + " 0 R>>");
  std::string widths;
  for (const unsigned glyph_id : glyphs)
    widths += std::to_string(glyph_id) + " [" + std::to_string(use.widths[glyph_id]) + "] ";
  const int cid_font = file_.Reserve();
  file_.Object(cid_font, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                             " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement "
                             "0>> /FontDescriptor " +
                             std::to_string(descriptor) +
                             " 0 R /CIDToGIDMap /Identity /DW 1000 /W [" + widths + "]>>");
  const int to_unicode = file_.Reserve();
  file_.Stream(to_unicode, "/Filter /FlateDecode", Deflate(ToUnicodeMap(use), kFontCompression));
  file_.Object(use.font_object, "<</Type /Font /Subtype /Type0 /BaseFont /" + name +
                                    " /Encoding /Identity-H /DescendantFonts [" +
                                    std::to_string(cid_font) + " 0 R] /ToUnicode " +
                                    std::to_string(to_unicode) + " 0 R>>");
}

void PdfWriter::WriteFonts() {
  std::string fonts;
  for (std::size_t face_index = 0; face_index < uses_.size(); ++face_index) {
    const FaceUse& use = uses_[face_index];
    if (use.font_object == 0) continue;
    WriteFont(static_cast<int>(face_index), use);
    fonts += "/F" + std::to_string(face_index) + " " + std::to_string(use.font_object) + " 0 R ";
  }
  std::string images;
  for (std::size_t name = 0; name < image_objects_.size(); ++name)
    images += "/Im" + std::to_string(name) + " " + Reference(image_objects_[name]) + " ";
  file_.Object(3, "<</Font <<" + fonts + ">>" +
                      (images.empty() ? "" : " /XObject <<" + images + ">>") +
                      " /ProcSet [/PDF /Text" + (images.empty() ? "" : " /ImageB /ImageC") + "]>>");
}

}  // namespace

void WritePdf(const Document& document, const std::string& path) {
  PdfWriter(path).Write(document);
}

}  // namespace kavrelin::render
