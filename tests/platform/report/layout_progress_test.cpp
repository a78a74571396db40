#include "platform/report/layout_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace kavrelin::engine {
namespace {

// Going back is allowed so many times between two rows reached for the
// first time; once more is an error naming the row, not another round.
TEST(LayoutProgressTest, GoingBackWithoutGettingFurtherEndsWithAnError) {
  LayoutProgress progress(2);
  progress.Reached(1);
  progress.Reached(2);
  progress.WentBack(1);
  progress.Reached(2);  // not further than before
  progress.WentBack(1);
  progress.Reached(3);  // further: going back is allowed again
  progress.WentBack(2);
  progress.WentBack(2);
  try {
    progress.WentBack(2);
    FAIL() << "a third time back without getting further";
  } catch (const ReportError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The template cannot be laid out: the rows from 3 on were laid out again 2 times "
              "without getting further (is a group or band that keeps together taller than a "
              "page?)");
  }
}

}  // namespace
}  // namespace kavrelin::engine
