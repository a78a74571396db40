// kavrelin config on Linux: the user's owner-only settings file, or with
// --system the system-wide one, at the paths the library reads too
// (platform/sys/settings_file.h). The file is rewritten atomically with mode
// 600 (the system file keeps the group and group read an administrator gave
// it); lines it does not set (comments, other settings) are kept as they are.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/sys/atomic_file.h"
#include "platform/sys/secret.h"
#include "platform/sys/secret_buffer.h"
#include "platform/sys/settings_file.h"
#include "tools/config/config_command.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kHeader = "# Kavrelin report account (kavrelin config)";

// The file as it stands, in wiped memory: it holds the stored password.
// A file that is not there reads as empty; anything but a regular file
// (a FIFO would block the read) is refused.
sys::SecretText ReadWholeFile(const std::string& path) {
  sys::SecretText content;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return content;
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file);
    throw sys::SecretError("settings file " + path + " is not a regular file");
  }
  char chunk[512];
  for (ssize_t count; (count = read(file, chunk, sizeof chunk)) > 0;)
    content.Append(std::string_view(chunk, static_cast<std::size_t>(count)));
  sys::WipeMemory(chunk, sizeof chunk);
  close(file);
  return content;
}

bool IsSetting(std::string_view line, std::string_view name) {
  return line.size() > name.size() && line.substr(0, name.size()) == name &&
         line[name.size()] == '=';
}

// One setting's new line; nullopt: the setting is removed.
struct NewSetting {
  std::string_view name;
  std::optional<std::string_view> value;
};

void AppendSetting(sys::SecretText& content, std::string_view name, std::string_view value) {
  content.Append(name);
  content.PushBack('=');
  content.Append(value);
  content.PushBack('\n');
}

// The file's lines with each changed setting in place of its first line (a
// new one at the end), the rest as they were. Built in wiped memory, since
// the password passes through it whether or not it changes.
sys::SecretText Rewritten(std::string_view old_text, const std::vector<NewSetting>& changes) {
  sys::SecretText content;
  content.Reserve(old_text.size() + 512);
  if (old_text.empty()) {
    content.Append(kHeader);
    content.PushBack('\n');
  }
  std::vector<bool> placed(changes.size(), false);
  while (!old_text.empty()) {
    const std::size_t end = old_text.find('\n');
    const std::string_view line = old_text.substr(0, end);
    old_text.remove_prefix(end == std::string_view::npos ? old_text.size() : end + 1);
    std::size_t changed = 0;
    while (changed < changes.size() && !IsSetting(line, changes[changed].name)) ++changed;
    if (changed == changes.size()) {
      content.Append(line);
      content.PushBack('\n');
    } else if (changes[changed].value && !placed[changed]) {
      AppendSetting(content, changes[changed].name, *changes[changed].value);
      placed[changed] = true;
    }
  }
  for (std::size_t index = 0; index < changes.size(); ++index)
    if (changes[index].value && !placed[index])
      AppendSetting(content, changes[index].name, *changes[index].value);
  return content;
}

}  // namespace

std::string SettingsPlaceHelp() {
  return "The library reads /etc/kavrelin/settings (system-wide: root's, mode 600, or\n"
         "640 with the group of the host's users), then this user's own file, which\n"
         "only this user may read (mode 600, as .pgpass is): $XDG_CONFIG_HOME/kavrelin/\n"
         "settings, else ~/.config/kavrelin/settings; each setting of the user's file\n"
         "over the system's, and KAVRELIN_REPORT_USER, KAVRELIN_REPORT_PASSWORD and\n"
         "KAVRELIN_LOG_FILE over both. $KAVRELIN_SETTINGS names one file read instead\n"
         "of the two. kavrelin config changes the user's file, or with --system the\n"
         "system-wide one. A file that others may read is refused.\n";
}

namespace {

// The system file's group and group read, as an administrator set them
// for the host's users, come back after the rewrite (made with mode 600).
void KeepGroupAccess(const std::string& path, const struct stat& before) {
  if (chown(path.c_str(), static_cast<uid_t>(-1), before.st_gid) != 0) return;
  chmod(path.c_str(), S_IRUSR | S_IWUSR | (before.st_mode & S_IRGRP));
}

}  // namespace

std::string ApplySettings(const SettingsChange& change) {
  std::string path = change.system ? sys::kSystemSettingsFile : sys::SettingsFilePath();
  const sys::SettingsScope scope =
      change.system ? sys::SettingsScope::System : sys::SettingsScope::User;
  // Refuses a file that others can read or another user owns, as the
  // library does, before anything of it is kept.
  sys::ReadSettingsFile(path, scope);
  struct stat before {};
  const bool existed = stat(path.c_str(), &before) == 0;
  std::vector<NewSetting> changes;
  if (change.user) changes.push_back({"ReportUserName", std::string_view(*change.user)});
  if (change.password) changes.push_back({"ReportPassword", change.password->View()});
  if (change.clear_password) changes.push_back({"ReportPassword", std::nullopt});
  if (change.log_file) {
    changes.push_back({"LogFile", change.log_file->empty()
                                      ? std::nullopt
                                      : std::optional<std::string_view>(*change.log_file)});
  }
  const std::string timeout =
      change.query_timeout ? std::to_string(*change.query_timeout) : std::string();
  if (change.query_timeout) changes.push_back({"QueryTimeout", std::string_view(timeout)});
  const sys::SecretText content = Rewritten(ReadWholeFile(path).View(), changes);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);

  sys::WriteContentAtomically(path, content.View(), true);
  if (existed && change.system) KeepGroupAccess(path, before);
  return path;
}

// The settings as the library reads them: the files in order, each
// setting of a later one over the earlier's (the environment is the
// caller's and is not shown).
StoredSettings ReadStoredSettings() {
  StoredSettings settings;
  for (const sys::SettingsFile& file : sys::SettingsFilesRead()) {
    struct stat status {};
    const bool present = stat(file.path.c_str(), &status) == 0;
    if (!settings.place.empty()) settings.place += ", then ";
    settings.place += file.path + (present ? "" : " (not there)");
    const sys::SettingsFileValues stored = sys::ReadSettingsFile(file.path, file.scope);
    if (const auto user = stored.values.find("ReportUserName"); user != stored.values.end())
      settings.user = user->second;
    settings.password_set = settings.password_set || stored.has_password;
    if (const auto log = stored.values.find("LogFile"); log != stored.values.end())
      settings.log_file = log->second;
    if (const auto timeout = stored.values.find("QueryTimeout"); timeout != stored.values.end())
      settings.query_timeout = timeout->second;
  }
  return settings;
}

}  // namespace kavrelin::tools
