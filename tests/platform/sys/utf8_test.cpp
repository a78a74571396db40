#include "platform/sys/utf8.h"

#include <gtest/gtest.h>

namespace kavrelin::sys {
namespace {

TEST(Utf8, Utf16RoundTripKeepsTurkishAndAstralCharacters) {
  for (const std::string text : {"", "Bağlantı Hatası", "İŞĞÜÇÖ ışğüçö", "\xF0\x9F\x93\x84"}) {
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  }
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x93\x84").size(), 2u);
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("\xC3"), std::u16string(1, u'\xFFFD'));
}

TEST(Utf8, NextCodePointReplacesWhatIsNotACharacter) {
  struct Case {
    std::string text;
    std::u32string expected;
  };
  const Case cases[] = {
      {"ağ", U"ağ"},
      {"\xF0\x9F\x93\x84", U"\U0001F4C4"},
      {"\xC3", U"\uFFFD"},                 // cut short at the end
      {"\xE4\xB8\x41", U"\uFFFD\uFFFDA"},  // each malformed byte on its own
      {"\x80\xFF", U"\uFFFD\uFFFD"},       // stray continuation, invalid lead
      {"\xED\xA0\x80", U"\uFFFD"},         // an encoded surrogate, consumed whole
      {"\xF4\x90\x80\x80", U"\uFFFD"},     // above U+10FFFF
  };
  for (const Case& c : cases) {
    std::u32string decoded;
    for (std::size_t offset = 0; offset < c.text.size();) decoded += NextCodePoint(c.text, offset);
    EXPECT_EQ(decoded, c.expected) << c.text;
  }
  std::string encoded;
  AppendUtf8(encoded, 0xD800);
  EXPECT_EQ(encoded, "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kavrelin::sys
