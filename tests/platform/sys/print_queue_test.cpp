// What the terminal preview and kavrelin report --print check before lp
// runs: the page list a person typed.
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

}  // namespace
}  // namespace kavrelin::sys
