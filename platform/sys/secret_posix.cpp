// Settings and secrets on Linux: the environment (KAVRELIN_REPORT_USER,
// KAVRELIN_REPORT_PASSWORD, KAVRELIN_LOG_FILE) over an owner-only settings
// file (sys::SettingsFilePath) of
// "Name=Value" lines. A file that anyone but its owner may read, or that
// another user owns, is refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sys/diagnostic_log.h"
#include "platform/sys/secret.h"
#include "platform/sys/settings_file.h"

namespace kavrelin::sys {
namespace {

// Closes the descriptor on every path.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The file's entries; the password's value only in `password`, so that no
// other copy of it is made (the file is read into a SecretText, and every
// chunk read is wiped).
struct SettingsEntries {
  std::map<std::string, std::string> values;
  SecretText password;
  bool has_password = false;
};

constexpr std::string_view kPasswordName = "ReportPassword";

constexpr std::string_view kSettingNames = "ReportUserName, ReportPassword, LogFile";

bool IsSettingName(std::string_view name) {
  return name == "ReportUserName" || name == kPasswordName || name == "LogFile";
}

SecretText ReadWhole(int fd) {
  SecretText content;
  char chunk[512];
  for (ssize_t count; (count = read(fd, chunk, sizeof chunk)) > 0;) {
    content.Append(std::string_view(chunk, static_cast<size_t>(count)));
  }
  WipeMemory(chunk, sizeof chunk);
  return content;
}

SettingsEntries ReadEntries(const std::string& path) {
  SettingsEntries entries;
  if (path.empty()) return entries;
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    if (errno == ENOENT) return entries;
    throw SecretError("settings file " + path + " cannot be opened");
  }
  struct stat status {};
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw SecretError("settings file " + path + " is not a regular file");
  }
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 || status.st_uid != geteuid()) {
    throw SecretError("settings file " + path +
                      " is readable by others or not owned by this user; refused (chmod 600)");
  }
  const SecretText content = ReadWhole(file.Get());
  std::string_view text = content.View();
  // An editor's byte order mark would hide the first setting's name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    // A line that sets nothing is ignored, but said, so that a misspelt
    // name does not silently leave its default in place. Only its number:
    // the line may hold a password.
    if (equals == std::string_view::npos || !IsSettingName(name)) {
      Diagnostic("settings file " + path + ", line " + std::to_string(number) + " sets none of " +
                 std::string(kSettingNames) + " (Name=Value, the name exactly so); ignored");
      continue;
    }
    const std::string_view value = line.substr(equals + 1);
    if (name == kPasswordName) {
      entries.password.Clear();
      entries.password.Append(value);
      entries.has_password = true;
    } else {
      entries.values[std::string(name)] = std::string(value);
    }
  }
  return entries;
}

void Apply(const SettingsEntries& entries, const char* name, const char* environment,
           std::string& target) {
  if (const auto entry = entries.values.find(name); entry != entries.values.end())
    target = entry->second;
  if (const char* value = std::getenv(environment); value != nullptr) target = value;
}

}  // namespace

std::string SettingsFilePath() {
  if (const char* path = std::getenv("KAVRELIN_SETTINGS"); path != nullptr && *path != '\0')
    return path;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    return std::string(config) + "/kavrelin/settings";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::string(home) + "/.config/kavrelin/settings";
  }
  throw SecretError(
      "the settings file has no place: HOME is not set (set HOME, XDG_CONFIG_HOME or "
      "KAVRELIN_SETTINGS)");
}

SettingsFileValues ReadSettingsFile(const std::string& path) {
  SettingsEntries entries = ReadEntries(path);
  return {std::move(entries.values), entries.has_password};
}

std::string ProtectSecret(std::string_view) {
  throw SecretError("protected secrets are kept by Windows only; use an owner-only settings file");
}

SecretText UnprotectSecret(std::string_view) {
  throw SecretError("protected secrets are kept by Windows only; use an owner-only settings file");
}

LibrarySettings ReadLibrarySettings(Registry&) {
  LibrarySettings settings;
  std::string path;
  try {
    path = SettingsFilePath();
  } catch (const SecretError& error) {
    // Without HOME the environment alone can still name the account.
    Diagnostic(error.what());
  }
  SettingsEntries entries = ReadEntries(path);
  Apply(entries, "ReportUserName", "KAVRELIN_REPORT_USER", settings.report_user_name);
  Apply(entries, "LogFile", "KAVRELIN_LOG_FILE", settings.log_file);
  if (entries.has_password) settings.report_password = std::move(entries.password);
  if (const char* value = std::getenv("KAVRELIN_REPORT_PASSWORD"); value != nullptr) {
    settings.report_password = SecretText(std::string_view(value));
  }
  return settings;
}

std::string ReadLogFileSetting(Registry&) noexcept {
  try {
    if (const char* value = std::getenv("KAVRELIN_LOG_FILE"); value != nullptr) return value;
    const SettingsEntries entries = ReadEntries(SettingsFilePath());
    const auto entry = entries.values.find("LogFile");
    return entry == entries.values.end() ? std::string() : entry->second;
  } catch (...) {
    return {};
  }
}

}  // namespace kavrelin::sys
