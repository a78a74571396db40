/*
 * Checks that SystemCodePageToUtf8 gives back a plain ASCII name unchanged.
 */
#include "platform/sys/code_page.h"

#include <gtest/gtest.h>

namespace kavrelin::sys {
namespace {

TEST(CodePage, PlainAsciiPassesThroughTheSystemCodePage) {
  EXPECT_EQ(SystemCodePageToUtf8("ORCL_01"), "ORCL_01");
}

}  // namespace
}  // namespace kavrelin::sys
