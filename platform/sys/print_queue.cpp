// The part of the print queue seam that is the same in both builds.
#include "platform/sys/print_queue.h"

#include <cctype>
#include <string>

namespace kavrelin::sys {
namespace {

// A page number at ranges[at...], advancing at; 0 when there is none or it
// has more than six digits.
int PageNumberAt(const std::string& ranges, std::size_t& at) {
  constexpr std::size_t kMostDigits = 6;
  long number = 0;
  const std::size_t start = at;
  while (at < ranges.size() && std::isdigit(static_cast<unsigned char>(ranges[at])) != 0) {
    if (at - start < kMostDigits) number = number * 10 + (ranges[at] - '0');
    ++at;
  }
  return at == start || at - start > kMostDigits ? 0 : static_cast<int>(number);
}

}  // namespace

std::string CheckPageRanges(const std::string& ranges, int page_count) {
  std::string wrong = "the pages \"" + ranges + "\" are not a list such as 1-3,5";
  std::size_t at = 0;
  while (at < ranges.size()) {
    const int first = PageNumberAt(ranges, at);
    int last = first;
    if (at < ranges.size() && ranges[at] == '-') {
      ++at;
      last = PageNumberAt(ranges, at);
    }
    if (first < 1 || last < first) return wrong;
    if (last > page_count)
      return "the report has " + std::to_string(page_count) + " page(s); there is no page " +
             std::to_string(last);
    if (at < ranges.size() && (ranges[at] != ',' || at + 1 == ranges.size())) return wrong;
    if (at < ranges.size()) ++at;
  }
  return "";
}

}  // namespace kavrelin::sys
