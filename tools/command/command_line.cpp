/*
 * Builds a CLI11 parser for a subcommand and turns the outcome of parsing into an exit code or a
 * go-ahead. In ParseOrAnswer a parse failure gets its wording from UsageReason, then its printed
 * line and code from UsageFailure. Option values land in variables the caller bound to the app, so
 * they are ready once nullopt comes back.
 */
#include "tools/command/command_line.h"

#include <cstdio>

#include "tools/command/exit_codes.h"

namespace kavrelin::tools {
namespace {

// CLI11 names the option before a colon: "--out: 1 required TEXT missing".
std::string OptionNamed(const std::string& text) {
  const std::size_t colon = text.find(':');
  return colon == std::string::npos ? std::string() : text.substr(0, colon);
}

}  // namespace

std::unique_ptr<CLI::App> NewCommandLine(const std::string& command) {
  auto app = std::make_unique<CLI::App>("", "kavrelin " + command);
  app->set_help_flag("-h,--help");
  app->allow_extras(false);
  return app;
}

std::string UsageReason(const CLI::App& app, const CLI::ParseError& error) {
  std::string text = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
      const std::string& first = extras.front();
      // A lone "-" is reported as an argument, "-x" as an option.
      return first.size() > 1 && first[0] == '-' ? "unknown option " + first
                                                 : "unexpected argument '" + first + "'";
    }
  }
  // These matches depend on CLI11's wording; a text that fits neither is returned unchanged.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::string option = OptionNamed(text);
    if (!option.empty() && text.find("missing") != std::string::npos)
      return option + " needs a value";
    if (!option.empty() && text.find("At Most") != std::string::npos)
      return option + " may be given once";
  }
  return text;
}

std::optional<int> ParseOrAnswer(CLI::App& app, const Arguments& arguments,
                                 const std::string& command, const std::string& help) {
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  // CallForHelp derives from ParseError, so its handler must come first, or --help would end as a
  // usage error.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    std::fputs(help.c_str(), stdout);
    return kSuccess;
  } catch (const CLI::ParseError& error) {
    return UsageFailure(command, UsageReason(app, error));
  }
  return std::nullopt;
}

int UsageFailure(const std::string& command, const std::string& reason) {
  std::fprintf(stderr, "kavrelin %s: %s (see kavrelin %s --help)\n", command.c_str(),
               reason.c_str(), command.c_str());
  return kUsage;
}

bool IsNumberArgument(const std::string& text) {
  // The largest value accepted is 999999999, below int32_t's 2147483647; signs and spaces are
  // refused.
  return !text.empty() && text.size() <= 9 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace kavrelin::tools
