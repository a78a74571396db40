#include "platform/oracle/odbc_text.h"

#include <gtest/gtest.h>

namespace kavrelin::oracle {
namespace {

TEST(OdbcTextTest, TurkishAndAstralTextRoundTrips) {
  const std::string text = "İı Şş Ğğ Çç Öö Üü \xF0\x9F\x98\x80";
  WideText wide = ToWide(text);
  EXPECT_EQ(wide[0], 0x0130);
  EXPECT_EQ(FromWide(wide), text);
}

TEST(OdbcTextTest, MalformedInputBecomesReplacementCharacters) {
  EXPECT_EQ(FromWide(ToWide("a\xFF"
                            "b\xC3")),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  // Overlong forms are no way around a check of the text: not "/" nor NUL.
  EXPECT_EQ(ToWide("\xC0\xAF"), (WideText{0xFFFD, 0xFFFD}));
  EXPECT_EQ(ToWide(std::string("\xC0\x80", 2)), (WideText{0xFFFD, 0xFFFD}));
  const SQLWCHAR lone_surrogate[] = {0xD800, 'x'};
  EXPECT_EQ(FromWide(lone_surrogate, 2), "\xEF\xBF\xBDx");
}

}  // namespace
}  // namespace kavrelin::oracle
