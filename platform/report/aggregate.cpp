/*
 * Keeps one set of running totals for all functions and picks the result only when the text is
 * asked for. The function passed to AddValue should therefore match the component's, as Count
 * skips the sum and extremes.
 */
#include "platform/report/aggregate.h"

#include "platform/report/value_format.h"

namespace kavrelin::engine {
namespace {

// An average is kept to this many decimals, cut; display formats round it.
constexpr int kAverageDecimals = 10;

}  // namespace

void Accumulator::AddValue(const std::string& text, AggregateFunction function) {
  if (text.empty()) return;
  if (function == AggregateFunction::Count) {
    ++count_;
    return;
  }
  // Text that does not parse leaves count_ alone too, so an average divides by the numbers only:
  // 4, x and 8 give 12 / 2.
  const std::optional<Decimal> number = Decimal::Parse(text);
  if (!number) return;
  ++count_;
  sum_ = sum_ + *number;
  // An unset extreme takes the first number, whatever its sign.
  if (!minimum_ || Decimal::Compare(*number, *minimum_) < 0) minimum_ = number;
  if (!maximum_ || Decimal::Compare(*number, *maximum_) > 0) maximum_ = number;
}

std::string Accumulator::Text(const Component& component) const {
  Decimal result;
  switch (component.function) {
    case AggregateFunction::Count:
      result = Decimal(count_);
      break;
    case AggregateFunction::Sum:
      result = sum_;  // nothing summed yet: 0
      break;
    case AggregateFunction::Average:
      // Also keeps the division below from a zero count.
      if (count_ == 0) return "";
      result = sum_.DividedBy(count_, kAverageDecimals);
      break;
    case AggregateFunction::Minimum:
    case AggregateFunction::Maximum: {
      const std::optional<Decimal>& extreme =
          component.function == AggregateFunction::Minimum ? minimum_ : maximum_;
      if (!extreme) return "";
      result = *extreme;
      break;
    }
  }
  return component.display_format.empty() ? result.ToString()
                                          : FormatDecimal(result, component.display_format);
}

}  // namespace kavrelin::engine
