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
      // Overlong forms: each byte on its own, never the character they spell.
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                  // "/" in two bytes
      {std::string("\xC0\x80", 2), U"\uFFFD\uFFFD"},  // NUL in two bytes
      {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},        // "/" in three
      {"\xE0\x84\xB1", U"\uFFFD\uFFFD\uFFFD"},        // "ı" (U+0131, two bytes) in three
      {"\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD"},        // U+07FF, the largest two-byte one, in three
      {"\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},      // U+FFFF in four
      {"\xC1\xBF", U"\uFFFD\uFFFD"},                          // U+007F in two
      {"\xE0\xA0\x80\xF0\x90\x80\x80", U"\u0800\U00010000"},  // the smallest of each length
      {"\xF0\x9F\x93", U"\uFFFD\uFFFD\uFFFD"},                // truncated four-byte sequence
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

// Field sizes and edit lengths cut here: a character is what NextCodePoint
// reads in one step, so a cut never splits a sequence.
TEST(Utf8, CountsAndCutsByCharacters) {
  EXPECT_EQ(CharacterCount("Şşğ"), 3U);
  EXPECT_EQ(CharacterCount("a\xC3"), 2U);
  EXPECT_EQ(CharacterCount("\xC0\xAF"), 2U);
  EXPECT_EQ(FirstCharacters("ŞşğÜ", 2), "Şş");
  EXPECT_EQ(FirstCharacters("ab", 5), "ab");
  EXPECT_EQ(FirstCharacters("\xF0\x9F\x93\x84x", 1), "\xF0\x9F\x93\x84");
  EXPECT_EQ(FirstCharacters("", 3), "");
}

TEST(Utf8Test, CutsByCharactersNeverInsideOne) {
  struct Case {
    const char* text;
    std::size_t keep;
    const char* expected;
  };
  for (const Case& c : {Case{"abc", 2, "ab"}, Case{"ğüş", 2, "ğü"}, Case{"ğüş", 9, "ğüş"},
                        Case{"aİb", 0, ""}, Case{"\xC4", 1, "\xC4"}, Case{"€x", 1, "€"}}) {
    EXPECT_EQ(FirstCharacters(c.text, c.keep), c.expected) << c.text;
  }
  EXPECT_EQ(CharacterCount("İstanbul"), 8u);
  EXPECT_EQ(EncodeUtf8(DecodeUtf8("Çağ 😀")), "Çağ 😀");
}

}  // namespace
}  // namespace kavrelin::sys
