// kavrelin config: the report account settings from the command line. The
// password is read from standard input, never from the command line, where
// other users could see it in the process list.
#include "tools/config_command.h"

#include <iostream>

#include "platform/sys/secret.h"
#include "tools/store_command.h"

namespace kavrelin::tools {
namespace {

constexpr int kUsage = 2;

void PrintUsage(std::FILE* out) {
  std::fputs("usage: kavrelin config [--user NAME] [--password-stdin] [--log-file PATH]\n\n", out);
  PrintSettingsPlace(out);
}

}  // namespace

int RunConfigCommand(const Arguments& arguments) {
  ReportAccountSettings settings{sys::kDefaultReportUserName, std::nullopt, ""};
  bool password_from_stdin = false;
  for (size_t index = 0; index < arguments.size(); ++index) {
    if (arguments[index] == "--user" && index + 1 < arguments.size()) {
      settings.user = arguments[++index];
    } else if (arguments[index] == "--log-file" && index + 1 < arguments.size()) {
      settings.log_file = arguments[++index];
    } else if (arguments[index] == "--password-stdin") {
      password_from_stdin = true;
    } else {
      PrintUsage(arguments[index] == "--help" ? stdout : stderr);
      return arguments[index] == "--help" ? 0 : kUsage;
    }
  }
  if (password_from_stdin) {
    std::string password;
    std::getline(std::cin, password);
    // A line typed or piped on Windows ends in CR LF: the CR is no part of it.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    settings.password = password;
  }
  return WriteSettings(settings);
}

}  // namespace kavrelin::tools
