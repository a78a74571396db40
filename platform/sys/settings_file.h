// The owner-only settings file of the Linux build: where it is and what it
// holds. One place for both the library (ReadLibrarySettings) and the
// "kavrelin config" command, so the two can never disagree about the path.
#pragma once

#include <map>
#include <string>

namespace kavrelin::sys {

// KAVRELIN_SETTINGS, else $XDG_CONFIG_HOME/kavrelin/settings, else
// $HOME/.config/kavrelin/settings. Throws SecretError when none of them is
// set, rather than guessing a folder.
std::string SettingsFilePath();

// What the file holds, the password only as whether it is set (its value
// is never copied out here).
struct SettingsFileValues {
  std::map<std::string, std::string> values;  // every setting but ReportPassword
  bool has_password = false;
};

// The "Name=Value" entries of the file at path; none when it does not exist.
// A file that is not a regular file, that anyone but its owner may read, or
// that another user owns throws SecretError.
SettingsFileValues ReadSettingsFile(const std::string& path);

}  // namespace kavrelin::sys
