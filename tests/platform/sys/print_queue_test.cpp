// What the terminal preview and kavrelin report --print check before lp
// runs: the page list a person typed, and the paper named for the pages.
// Printing itself is tested through a real CUPS server
// (tests/tools/report_print_tmux_test.sh).
#include "platform/sys/print_queue.h"

#include <gtest/gtest.h>

namespace kavrelin::sys {
namespace {

TEST(PrintQueueTest, PageListsAreCheckedAgainstTheReport) {
  const struct {
    const char* ranges;
    const char* problem;  // "" when the list is good
  } cases[] = {
      {"", ""},
      {"1", ""},
      {"1-1", ""},
      {"2-3,1", ""},
      {"1,3", ""},
      {"4", "the report has 3 page(s); there is no page 4"},
      {"1-4", "the report has 3 page(s); there is no page 4"},
      {"0", "the pages \"0\" are not a list such as 1-3,5"},
      {"3-2", "the pages \"3-2\" are not a list such as 1-3,5"},
      {"1-", "the pages \"1-\" are not a list such as 1-3,5"},
      {"1,", "the pages \"1,\" are not a list such as 1-3,5"},
      {",1", "the pages \",1\" are not a list such as 1-3,5"},
      {"1 2", "the pages \"1 2\" are not a list such as 1-3,5"},
      {"-o", "the pages \"-o\" are not a list such as 1-3,5"},
      {"9999999", "the pages \"9999999\" are not a list such as 1-3,5"},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(CheckPageRanges(entry.ranges, 3), entry.problem) << entry.ranges;
}

TEST(PrintQueueTest, PapersAreNamedAsCupsNamesThemInEitherOrientation) {
  const struct {
    int width_um, height_um;
    const char* media;
  } cases[] = {
      {210000, 297000, "A4"},
      {297000, 210000, "A4"},
      {209500, 297400, "A4"},
      {215900, 279400, "Letter"},
      {279400, 215900, "Letter"},
      {148000, 210000, "Custom.148x210mm"},
      {420000, 297000, "Custom.297x420mm"},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(MediaName(entry.width_um, entry.height_um), entry.media)
        << entry.width_um << "x" << entry.height_um;
}

}  // namespace
}  // namespace kavrelin::sys
