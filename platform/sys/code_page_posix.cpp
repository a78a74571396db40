// The system code page off Windows: Windows-1254 (Turkish).
#include <array>

#include "platform/sys/code_page.h"

namespace kavrelin::sys {
namespace {

// Code points of bytes 0x80..0x9F; 0 marks a byte Windows-1254 leaves
// undefined, which Windows passes through as the same C1 control code.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};

char16_t ToCodePoint(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte < 0xA0) {
    const char16_t mapped = kHighControls[byte - 0x80u];
    return mapped != 0 ? mapped : byte;
  }
  switch (byte) {
    case 0xD0:
      return 0x011E;  // Ğ
    case 0xDD:
      return 0x0130;  // İ
    case 0xDE:
      return 0x015E;  // Ş
    case 0xF0:
      return 0x011F;  // ğ
    case 0xFD:
      return 0x0131;  // ı
    case 0xFE:
      return 0x015F;  // ş
    default:
      return byte;
  }
}

}  // namespace

std::string SystemCodePageToUtf8(std::string_view bytes) {
  std::u16string wide;
  wide.reserve(bytes.size());
  for (char byte : bytes) wide.push_back(ToCodePoint(static_cast<unsigned char>(byte)));
  return Utf16ToUtf8(wide);
}

}  // namespace kavrelin::sys
