#include "tests/support/pdf_dump.h"

#include <libdeflate.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavrelin::testing {
namespace {

constexpr std::size_t kHexBytesPerLine = 32;

struct DecompressorFree {
  void operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
  }
};

std::string Inflate(const std::string& compressed) {
  const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) throw std::runtime_error("no memory for a decompressor");
  for (std::size_t size = compressed.size() * 4 + 1024;; size *= 2) {
    std::string out(size, '\0');
    std::size_t written = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        decompressor.get(), compressed.data(), compressed.size(), out.data(), size, &written);
    if (result == LIBDEFLATE_SUCCESS) return out.substr(0, written);
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
      throw std::runtime_error("a stream that is not zlib");
  }
}

// Text as it stands, a byte outside printable ASCII (and the backslash) as
// \xHH: page operators stay lines of their own, and the glyph ids inside
// their strings show.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if ((value >= 0x20 && value < 0x7F && byte != '\\') || byte == '\n') {
      out += byte;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", value);
      out += escape;
    }
  }
  return out;
}

std::string HexLines(const std::string& bytes) {
  std::string out;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kHexBytesPerLine) {
    char line[24];
    std::snprintf(line, sizeof line, "%06zx:", offset);
    out += line;
    for (std::size_t index = offset; index < bytes.size() && index < offset + kHexBytesPerLine;
         ++index) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(bytes[index]));
      out += hex;
    }
    out += '\n';
  }
  return out;
}

}  // namespace

std::string ReadablePdf(const std::string& bytes) {
  std::string out;
  std::size_t position = 0;
  while (true) {
    const std::size_t keyword = bytes.find("stream", position);
    // "endstream" also holds "stream": only the keyword after a dictionary opens one.
    if (keyword == std::string::npos) break;
    if (keyword >= 3 && bytes.compare(keyword - 3, 3, "end") == 0) {
      out += Escaped(bytes.substr(position, keyword + 6 - position));
      position = keyword + 6;
      continue;
    }
    std::size_t data = keyword + 6;
    if (bytes.compare(data, 2, "\r\n") == 0) {
      data += 2;
    } else if (data < bytes.size() && bytes[data] == '\n') {
      data += 1;
    }
    const std::size_t end = bytes.find("endstream", data);
    if (end == std::string::npos) throw std::runtime_error("a stream without endstream");
    // One end of line before endstream belongs to the keyword; the data's
    // own last bytes may be line ends too (deflated pixels can end so).
    std::size_t stop = end;
    if (stop > data && bytes[stop - 1] == '\n') --stop;
    if (stop > data && bytes[stop - 1] == '\r') --stop;
    const std::string head = bytes.substr(position, data - position);
    const std::size_t dictionary = bytes.rfind("obj", keyword);
    const bool flate =
        dictionary != std::string::npos &&
        bytes.substr(dictionary, keyword - dictionary).find("/FlateDecode") != std::string::npos;
    std::string content = bytes.substr(data, stop - data);
    if (flate) content = Inflate(content);
    out += Escaped(head);
    // An embedded font file (its dictionary gives its /Length1) is bytes;
    // every other stream is lines of text.
    if (head.find("/Length1") != std::string::npos) {
      out += HexLines(content);
    } else {
      out += Escaped(content);
      if (!content.empty() && content.back() != '\n') out += '\n';
    }
    position = end;
  }
  out += Escaped(bytes.substr(position));
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

}  // namespace kavrelin::testing
