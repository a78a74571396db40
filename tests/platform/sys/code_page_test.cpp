#include "platform/sys/code_page.h"

#include <gtest/gtest.h>

namespace kavrelin::sys {
namespace {

TEST(CodePage, PlainAsciiPassesThroughTheSystemCodePage) {
  EXPECT_EQ(SystemCodePageToUtf8("ORCL_01"), "ORCL_01");
  EXPECT_EQ(NarrowThroughSystemCodePage("ORCL_01"), "ORCL_01");
  // A character no single-byte code page holds comes back as question marks.
  const std::string narrowed = NarrowThroughSystemCodePage("\xF0\x9F\x93\x84");
  EXPECT_FALSE(narrowed.empty());
  EXPECT_EQ(narrowed.find_first_not_of('?'), std::string::npos);
}

}  // namespace
}  // namespace kavrelin::sys
