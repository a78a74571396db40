// Accumulator: the running value of one aggregate component (count, sum,
// average, minimum or maximum of a field), kept in exact decimals. The
// layout engine adds each printed row's value and resets it per group, page
// or report; Text gives what the component prints.
#pragma once

#include <optional>
#include <string>

#include "platform/report/decimal.h"
#include "platform/report/template_model.h"

namespace kavrelin::engine {

class Accumulator {
 public:
  // One row without a field (a count of rows).
  void AddRow() { ++count_; }
  // One row's value of the field: empty text (null) is left out, and so is
  // text that is not a number for any function but count.
  void AddValue(const std::string& text, AggregateFunction function);

  // The value as component prints it, in its display format. With no
  // values a count and a sum are 0; an average, minimum or maximum is "".
  std::string Text(const Component& component) const;

 private:
  long long count_ = 0;
  Decimal sum_;
  std::optional<Decimal> minimum_;
  std::optional<Decimal> maximum_;
};

}  // namespace kavrelin::engine
