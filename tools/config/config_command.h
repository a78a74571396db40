// kavrelin config's platform half: where the report account settings are
// kept and how they are read and changed there (config_command_posix.cpp:
// the owner-only settings file; config_command_win32.cpp: the library's
// registry key). The command line is read once, in config_command.cpp.
#pragma once

#include <optional>
#include <string>

#include "platform/sys/secret_buffer.h"

namespace kavrelin::tools {

// What one "kavrelin config" changes; everything else stays as stored.
struct SettingsChange {
  std::optional<std::string> user;
  std::optional<sys::SecretText> password;  // from --password-stdin, wiped when done
  bool clear_password = false;
  std::optional<std::string> log_file;  // empty: the log file setting removed
  std::optional<int> query_timeout;     // QueryTimeout in seconds, 0: no limit
  bool system = false;  // Linux: the system-wide file, not the user's (Windows: always)
};

// What is stored, for --show. The password itself is never read back.
struct StoredSettings {
  std::string place;  // the files read, or the registry key
  std::optional<std::string> user;
  bool password_set = false;
  std::optional<std::string> log_file;
  std::optional<std::string> query_timeout;  // as stored
};

// The lines of --help after the options: where the settings go.
std::string SettingsPlaceHelp();

// Applies change to the stored settings. Throws std::runtime_error saying
// where and why when they cannot be read or written; nothing is changed then.
// Returns where they are kept.
std::string ApplySettings(const SettingsChange& change);

// Reads the stored settings; throws std::runtime_error.
StoredSettings ReadStoredSettings();

}  // namespace kavrelin::tools
