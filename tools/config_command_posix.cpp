// kavrelin config on Linux: the owner-only settings file, at the one path
// the library reads too (sys::SettingsFilePath). The file is rewritten
// atomically with mode 600; lines it does not set (comments, other
// settings) are kept as they are.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/sys/atomic_file.h"
#include "platform/sys/settings_file.h"
#include "tools/config_command.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kHeader = "# Kavrelin report account (kavrelin config)";

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path, std::ios::binary);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

bool IsSetting(const std::string& line, const std::string& name) {
  return line.compare(0, name.size() + 1, name + "=") == 0;
}

// Sets name to value (nullopt: removes it) in lines, in place of its first
// line; a new setting goes at the end.
void Set(std::vector<std::string>& lines, const std::string& name,
         const std::optional<std::string>& value) {
  std::vector<std::string> kept;
  bool placed = false;
  for (const std::string& line : lines) {
    if (!IsSetting(line, name)) {
      kept.push_back(line);
    } else if (value && !placed) {
      kept.push_back(name + "=" + *value);
      placed = true;
    }
  }
  if (value && !placed) kept.push_back(name + "=" + *value);
  lines = std::move(kept);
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
  std::vector<std::string> lines = ReadLines(path);
  if (lines.empty()) lines.push_back(kHeader);
  if (change.user) Set(lines, "ReportUserName", change.user);
  if (change.password) Set(lines, "ReportPassword", change.password);
  if (change.clear_password) Set(lines, "ReportPassword", std::nullopt);
  if (change.log_file) {
    Set(lines, "LogFile",
        change.log_file->empty() ? std::nullopt : std::optional<std::string>(change.log_file));
  }
  std::string content;
  for (const std::string& line : lines) content += line + "\n";
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  sys::WriteContentAtomically(path, content, true);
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
