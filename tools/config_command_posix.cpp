// kavrelin config on Linux: the owner-only settings file, at the one path
// the library reads too (sys::SettingsFilePath). The file is rewritten
// atomically with mode 600; lines it does not set (comments, other
// settings) are kept as they are.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/sys/atomic_file.h"
#include "platform/sys/secret_buffer.h"
#include "platform/sys/settings_file.h"
#include "tools/config_command.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kHeader = "# Kavrelin report account (kavrelin config)";

// The file as it stands, in wiped memory: it holds the stored password.
// A file that is not there reads as empty.
sys::SecretText ReadWholeFile(const std::string& path) {
  sys::SecretText content;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return content;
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
  return "The settings are kept in an owner-only file, readable by this user alone\n"
         "(mode 600, as .pgpass is): $KAVRELIN_SETTINGS, else\n"
         "$XDG_CONFIG_HOME/kavrelin/settings, else ~/.config/kavrelin/settings. The\n"
         "library refuses the file when others may read it.\n";
}

std::string ApplySettings(const SettingsChange& change) {
  std::string path = sys::SettingsFilePath();
  // Refuses a file that others can read or another user owns, as the
  // library does, before anything of it is kept.
  sys::ReadSettingsFile(path);
  std::vector<NewSetting> changes;
  if (change.user) changes.push_back({"ReportUserName", std::string_view(*change.user)});
  if (change.password) changes.push_back({"ReportPassword", change.password->View()});
  if (change.clear_password) changes.push_back({"ReportPassword", std::nullopt});
  if (change.log_file) {
    changes.push_back({"LogFile", change.log_file->empty()
                                      ? std::nullopt
                                      : std::optional<std::string_view>(*change.log_file)});
  }
  const sys::SecretText content = Rewritten(ReadWholeFile(path).View(), changes);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  sys::WriteContentAtomically(path, content.View(), true);
  return path;
}

StoredSettings ReadStoredSettings() {
  StoredSettings settings;
  settings.place = sys::SettingsFilePath();
  const sys::SettingsFileValues stored = sys::ReadSettingsFile(settings.place);
  if (const auto user = stored.values.find("ReportUserName"); user != stored.values.end())
    settings.user = user->second;
  settings.password_set = stored.has_password;
  if (const auto log = stored.values.find("LogFile"); log != stored.values.end())
    settings.log_file = log->second;
  return settings;
}

}  // namespace kavrelin::tools
