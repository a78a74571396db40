#include "platform/sys/ascii_case.h"

#include <gtest/gtest.h>

namespace kavrelin::sys {
namespace {

// Only A-Z and a-z change; the bytes of a UTF-8 letter (İ, ı, ş) stay as they
// are, whatever the process locale.
TEST(AsciiCase, OnlyAsciiLettersChange) {
  const struct {
    const char* text;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"select", "SELECT", "select"},
      {"Rapor.PDF", "RAPOR.PDF", "rapor.pdf"},
      {"İlçe ışık", "İLçE ışıK", "İlçe ışık"},
      {"a_1$#[@`{", "A_1$#[@`{", "a_1$#[@`{"},
      {"", "", ""},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(UpperAscii(std::string(entry.text)), entry.upper) << entry.text;
    EXPECT_EQ(LowerAscii(std::string(entry.text)), entry.lower) << entry.text;
  }
}

TEST(AsciiCase, EqualityIgnoresOnlyAsciiCase) {
  const struct {
    const char* left;
    const char* right;
    bool equal;
  } cases[] = {
      {"KURUMNO", "kurumNo", true},
      {"ADI", "ADI", true},
      {"", "", true},
      {"ADI", "ADIX", false},
      {"İL", "iL", false},
      {"[", "{", false},
      {"@", "`", false},
      {"ŞEHİR", "ŞEHİR", true},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(entry.left, entry.right), entry.equal)
        << entry.left << " / " << entry.right;
  }
}

}  // namespace
}  // namespace kavrelin::sys
