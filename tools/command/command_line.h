// The command line of a subcommand, parsed with CLI11: --opt value and
// --opt=value, --help answered with the subcommand's own text, and a wrong
// command line answered in one line with a hint:
//   kavrelin report: unknown option --x (see kavrelin report --help)
// A subcommand builds its CLI::App with NewCommandLine, adds its options
// (another file may add more before parsing), and calls ParseOrAnswer.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "tools/command/command.h"

namespace kavrelin::tools {

// An App for "kavrelin <command>" whose --help/-h prints help.
std::unique_ptr<CLI::App> NewCommandLine(const std::string& command);

// Parses arguments into app's options. --help: help on standard output and
// exit code 0; a wrong command line: one line on standard error and kUsage.
// nullopt when the command goes on.
std::optional<int> ParseOrAnswer(CLI::App& app, const Arguments& arguments,
                                 const std::string& command, const std::string& help);

// The one-line text of a parse failure ("unknown option --x").
std::string UsageReason(const CLI::App& app, const CLI::ParseError& error);

// Whether text is an id or member number as the commands take one: one to
// nine digits, so that it fits an int32_t.
bool IsNumberArgument(const std::string& text);

// Prints "kavrelin <command>: <reason> (see kavrelin <command> --help)" to
// standard error and returns kUsage.
int UsageFailure(const std::string& command, const std::string& reason);

}  // namespace kavrelin::tools
