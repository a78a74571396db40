/*
 * Hands a file to a CUPS queue by running lp and lpstat as child programs and turning what they
 * print into one line of text. SendToPrinter builds lp's argument list, runs it and takes the exit
 * status as the verdict. When lp succeeds, it asks lpstat about the queue, so that a job left
 * waiting is reported too.
 */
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
    // Blank lines add neither text nor separator: "a\n\n b \n" becomes "a; b".
    if (!part.empty()) line += (line.empty() ? "" : "; ") + part;
    start = end + 1;
  }
  return line;
}

// Whether lpstat calls the queue stopped (disabled).
bool QueueIsStopped(const std::string& printer) {
  const ProgramOutput state = RunProgramCapturingOutput("lpstat", {"-p", printer});
  // A failed lpstat counts as not stopped, so the answer then carries no warning.
  return state.status == 0 && state.output.find(" disabled") != std::string::npos;
}

}  // namespace

std::string DefaultPrinter() {
  const ProgramOutput answer = RunProgramCapturingOutput("lpstat", {"-d"});
  const std::string marker = "destination: ";
  const std::size_t at = answer.output.find(marker);
  // From "system default destination: Q" this leaves "Q"; without the marker there is no default
  // queue.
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
  // The -- ends the options, so a path that begins with a dash is still taken as a file.
  arguments.insert(arguments.end(), {"--", path});
  const ProgramOutput lp = RunProgramCapturingOutput("lp", arguments);
  answer.sent = lp.status == 0;
  answer.text = OneLine(lp.output);
  if (answer.text.empty())
    answer.text =
        lp.status < 0 ? "lp could not be run" : "lp ended with status " + std::to_string(lp.status);
  if (!answer.sent) return answer;
  // With request.printer empty, lp chose the queue itself, so the default is looked up here;
  // without one the check is skipped.
  const std::string printer = request.printer.empty() ? DefaultPrinter() : request.printer;
  if (!printer.empty() && QueueIsStopped(printer))
    answer.text += "; the printer " + printer + " is stopped: the job waits until it is started";
  return answer;
}

}  // namespace kavrelin::sys
