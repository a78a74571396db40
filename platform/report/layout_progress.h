// The bound of a layout pass: the pass goes back to lay rows out again from
// a new page (a group footer that would start a page alone, a group that
// keeps together), and each going back must end with the rows laid out
// further than before. A pass that keeps going back without getting further
// would never end; it is stopped with an error instead.
#pragma once

#include <cstddef>
#include <string>

#include "platform/report/report_error.h"

namespace kavrelin::engine {

class LayoutProgress {
 public:
  // At most `go_backs` times back between two rows reached for the first
  // time: one for each reason a pass goes back (each group's keep-together
  // and the footers), with room to spare.
  explicit LayoutProgress(std::size_t go_backs) : allowed_(go_backs) {}

  // The pass is past row `row` (from 0), going forward.
  void Reached(std::size_t row) {
    if (row <= furthest_) return;
    furthest_ = row;
    since_ = 0;
  }
  // The pass goes back to row `row`. Throws ReportError when it has gone
  // back more than allowed since it last got further.
  void WentBack(std::size_t row) {
    if (++since_ <= allowed_) return;
    throw ReportError("The template cannot be laid out: the rows from " + std::to_string(row + 1) +
                      " on were laid out again " + std::to_string(since_ - 1) +
                      " times without getting further (is a group or band that keeps together "
                      "taller than a page?)");
  }

 private:
  std::size_t allowed_;
  std::size_t furthest_ = 0;
  std::size_t since_ = 0;
};

}  // namespace kavrelin::engine
