#include <cctype>
#include <string>
#include <vector>

#include "platform/sys/print_queue.h"
#include "platform/sys/process.h"

namespace kavrelin::sys {
namespace {

// The program's answer on one line: lines joined by "; ", blanks trimmed.
std::string OneLine(const std::string& output) {
  std::string line;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string part = output.substr(start, end - start);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.pop_back();
    std::size_t first = 0;
    while (first < part.size() && std::isspace(static_cast<unsigned char>(part[first]))) ++first;
    part.erase(0, first);
    if (!part.empty()) line += (line.empty() ? "" : "; ") + part;
    start = end + 1;
  }
  return line;
}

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

// Whether lpstat calls the queue stopped (disabled).
bool QueueIsStopped(const std::string& printer) {
  const ProgramOutput state = RunProgramCapturingOutput("lpstat", {"-p", printer});
  return state.status == 0 && state.output.find(" disabled") != std::string::npos;
}

}  // namespace

std::string CheckPageRanges(const std::string& ranges, int page_count) {
  const std::string wrong = "the pages \"" + ranges + "\" are not a list such as 1-3,5";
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

std::string DefaultPrinter() {
  const ProgramOutput answer = RunProgramCapturingOutput("lpstat", {"-d"});
  const std::string marker = "destination: ";
  const std::size_t at = answer.output.find(marker);
  if (answer.status != 0 || at == std::string::npos) return "";
  return OneLine(answer.output.substr(at + marker.size()));
}

PrintAnswer SendToPrinter(const std::string& path, const PrintRequest& request) {
  PrintAnswer answer;
  if (!CommandExists("lp")) {
    answer.text = "no lp command here (CUPS is not installed)";
    return answer;
  }
  std::vector<std::string> arguments;
  if (!request.printer.empty()) arguments.insert(arguments.end(), {"-d", request.printer});
  if (request.copies > 1) arguments.insert(arguments.end(), {"-n", std::to_string(request.copies)});
  if (!request.pages.empty()) arguments.insert(arguments.end(), {"-P", request.pages});
  if (!request.title.empty()) arguments.insert(arguments.end(), {"-t", request.title});
  if (!request.media.empty()) arguments.insert(arguments.end(), {"-o", "media=" + request.media});
  arguments.insert(arguments.end(), {"--", path});
  const ProgramOutput lp = RunProgramCapturingOutput("lp", arguments);
  answer.sent = lp.status == 0;
  answer.text = OneLine(lp.output);
  if (answer.text.empty())
    answer.text =
        lp.status < 0 ? "lp could not be run" : "lp ended with status " + std::to_string(lp.status);
  if (!answer.sent) return answer;
  const std::string printer = request.printer.empty() ? DefaultPrinter() : request.printer;
  if (!printer.empty() && QueueIsStopped(printer))
    answer.text += "; the printer " + printer + " is stopped: the job waits until it is started";
  return answer;
}

}  // namespace kavrelin::sys
