// The settings files of the Linux build: where they are and what they hold.
// One place for both the library (ReadLibrarySettings) and the "kavrelin
// config" command, so the two can never disagree about the paths.
//
// The library reads, in order, the system-wide file /etc/kavrelin/settings
// and the user's own file (XDG: $XDG_CONFIG_HOME/kavrelin/settings, else
// ~/.config/kavrelin/settings), each setting of a later one over the
// earlier's, and the environment over both. KAVRELIN_SETTINGS names the one
// file read instead of those two (tests, a host with a file of its own).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kavrelin::sys {

inline constexpr const char* kSystemSettingsFile = "/etc/kavrelin/settings";

// Who may own and read a settings file. A user's file is the user's alone
// (mode 600, as a .pgpass file). The system-wide file is root's (or the
// reading user's); its group may read it (mode 640, the host's service
// group), nobody else, and only its owner may write it.
enum class SettingsScope { User, System };

struct SettingsFile {
  std::string path;
  SettingsScope scope = SettingsScope::User;
};

// The user's file: KAVRELIN_SETTINGS, else $XDG_CONFIG_HOME/kavrelin/settings,
// else $HOME/.config/kavrelin/settings. Throws SecretError when none of them
// is set, rather than guessing a folder.
std::string SettingsFilePath();

// The files the library reads, the later over the earlier: KAVRELIN_SETTINGS
// alone when it is set; else the system-wide file and, when HOME or
// XDG_CONFIG_HOME gives it a place, the user's. Either may be absent.
std::vector<SettingsFile> SettingsFilesRead();

// What a file holds, the password only as whether it is set (its value is
// never copied out here).
struct SettingsFileValues {
  std::map<std::string, std::string> values;  // every setting but ReportPassword
  bool has_password = false;
};

// The "Name=Value" entries of the file at path; none when it does not exist.
// A file that is not a regular file, or whose owner or mode its scope does
// not allow, throws SecretError saying which and how to mend it.
SettingsFileValues ReadSettingsFile(const std::string& path,
                                    SettingsScope scope = SettingsScope::User);

}  // namespace kavrelin::sys
