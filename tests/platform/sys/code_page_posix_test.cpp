// The Linux build's own Windows-1254 table, byte by byte, against glibc's
// iconv table of the same code page, and the Turkish letters written out.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/sys/code_page.h"

namespace kavrelin::sys {
namespace {

// One byte through glibc's CP1254; "" for a byte the code page leaves
// undefined (iconv refuses those).
std::string IconvCp1254(unsigned char byte) {
  iconv_t converter = iconv_open("UTF-8", "CP1254");
  if (converter == reinterpret_cast<iconv_t>(-1)) return "no converter";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* in_next = in;
  char* out_next = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  const std::size_t done = iconv(converter, &in_next, &in_left, &out_next, &out_left);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) return "";
  return std::string(out, sizeof out - out_left);
}

TEST(CodePagePosixTest, EveryByteIsWhatWindows1254SaysAndAnUndefinedOnePassesThrough) {
  // Windows maps the seven bytes the code page leaves undefined to the C1
  // control of the same value; iconv refuses them.
  const std::string undefined[] = {"\xC2\x81", "\xC2\x8D", "\xC2\x8E", "\xC2\x8F",
                                   "\xC2\x90", "\xC2\x9D", "\xC2\x9E"};
  const unsigned char undefined_bytes[] = {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E};
  std::size_t undefined_seen = 0;
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<unsigned char>(value);
    const std::string ours = SystemCodePageToUtf8(std::string(1, static_cast<char>(byte)));
    const std::string expected = IconvCp1254(byte);
    if (expected.empty()) {
      ASSERT_LT(undefined_seen, std::size(undefined_bytes)) << "byte " << value;
      EXPECT_EQ(byte, undefined_bytes[undefined_seen]) << "iconv refuses byte " << value;
      EXPECT_EQ(ours, undefined[undefined_seen]) << "byte " << value;
      ++undefined_seen;
      continue;
    }
    EXPECT_EQ(ours, expected) << "byte " << value;
  }
  EXPECT_EQ(undefined_seen, std::size(undefined_bytes));
}

TEST(CodePagePosixTest, TheTurkishLettersAndTheEuroSign) {
  const struct {
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {"\xD0\xDD\xDE\xF0\xFD\xFE", "ĞİŞğış"},
      {"\xC7\xD6\xDC\xE7\xF6\xFC", "ÇÖÜçöü"},
      {"\x80 \x9F", "€ Ÿ"},
      {"K\xFDz\xFDlay ORCL_01", "Kızılay ORCL_01"},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(SystemCodePageToUtf8(entry.bytes), entry.utf8) << entry.utf8;
}

}  // namespace
}  // namespace kavrelin::sys
