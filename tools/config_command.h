// kavrelin config's platform half: where the report account settings go and
// how they are written there (config_command_posix.cpp: the owner-only
// settings file; config_command_win32.cpp: the library's registry key). The
// command line is read once, in config_command.cpp.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace kavrelin::tools {

struct ReportAccountSettings {
  std::string user;
  std::optional<std::string> password;  // set with --password-stdin
  std::string log_file;                 // empty: none written
};

// The lines of --help after the usage line: where the settings go.
void PrintSettingsPlace(std::FILE* out);

// Writes settings and says where on standard output, or why not on standard
// error. The result is the command's exit code.
int WriteSettings(const ReportAccountSettings& settings);

}  // namespace kavrelin::tools
