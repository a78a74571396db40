// Settings and secrets on Linux: the environment (KAVRELIN_REPORT_USER,
// KAVRELIN_REPORT_PASSWORD, KAVRELIN_LOG_FILE) over the settings files of
// "Name=Value" lines (settings_file.h: the system-wide file, then the
// user's). A file that others may read, or whose owner is not who its
// scope allows, is refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sys/diagnostic_log.h"
#include "platform/sys/secret.h"
#include "platform/sys/setting_number.h"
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

constexpr std::string_view kSettingNames = "ReportUserName, ReportPassword, LogFile, QueryTimeout";

bool IsSettingName(std::string_view name) {
  return name == "ReportUserName" || name == kPasswordName || name == "LogFile" ||
         name == "QueryTimeout";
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

// The owner and mode a file of scope may have; the refusal says what to do.
void RequireProtected(const std::string& path, const struct stat& status, SettingsScope scope) {
  if (scope == SettingsScope::User) {
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 || status.st_uid != geteuid()) {
      throw SecretError("settings file " + path +
                        " is readable by others or not owned by this user; refused (chmod 600)");
    }
    return;
  }
  if (status.st_uid != 0 && status.st_uid != geteuid()) {
    throw SecretError("settings file " + path +
                      " is owned neither by root nor by this user; refused (chown root)");
  }
  if ((status.st_mode & (S_IWGRP | S_IRWXO | S_IXGRP)) != 0) {
    throw SecretError("settings file " + path +
                      " may be read by others or changed by its group; refused (chmod 640: "
                      "root writes it, the group of the host's users reads it)");
  }
}

SettingsEntries ReadEntries(const std::string& path, SettingsScope scope) {
  SettingsEntries entries;
  if (path.empty()) return entries;
  // O_NONBLOCK: a FIFO in the file's place would otherwise hold open() until
  // something writes to it; it is refused below like any other non-file.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) {
    if (errno == ENOENT) return entries;
    const std::string reason = std::strerror(errno);
    throw SecretError(
        "settings file " + path + " cannot be opened (" + reason +
        (scope == SettingsScope::System ? "; the host's user must be in the file's group" : "") +
        ")");
  }
  struct stat status {};
  if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw SecretError("settings file " + path + " is not a regular file");
  }
  RequireProtected(path, status, scope);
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

void Apply(const SettingsEntries& entries, const char* name, std::string& target) {
  if (const auto entry = entries.values.find(name); entry != entries.values.end())
    target = entry->second;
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

std::vector<SettingsFile> SettingsFilesRead() {
  if (const char* path = std::getenv("KAVRELIN_SETTINGS"); path != nullptr && *path != '\0')
    return {{path, SettingsScope::User}};
  std::vector<SettingsFile> files = {{kSystemSettingsFile, SettingsScope::System}};
  try {
    files.push_back({SettingsFilePath(), SettingsScope::User});
  } catch (const SecretError& error) {
    // Without HOME the system file and the environment can still name the
    // account.
    Diagnostic(error.what());
  }
  return files;
}

SettingsFileValues ReadSettingsFile(const std::string& path, SettingsScope scope) {
  SettingsEntries entries = ReadEntries(path, scope);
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
  for (const SettingsFile& file : SettingsFilesRead()) {
    SettingsEntries entries = ReadEntries(file.path, file.scope);
    Apply(entries, "ReportUserName", settings.report_user_name);
    Apply(entries, "LogFile", settings.log_file);
    std::string timeout;
    Apply(entries, "QueryTimeout", timeout);
    if (!timeout.empty())
      settings.query_timeout_seconds = ParseSecondsSetting("QueryTimeout", timeout);
    if (entries.has_password) settings.report_password = std::move(entries.password);
  }
  if (const char* value = std::getenv("KAVRELIN_QUERY_TIMEOUT"); value != nullptr)
    settings.query_timeout_seconds = ParseSecondsSetting("KAVRELIN_QUERY_TIMEOUT", value);
  if (const char* value = std::getenv("KAVRELIN_REPORT_USER"); value != nullptr)
    settings.report_user_name = value;
  if (const char* value = std::getenv("KAVRELIN_LOG_FILE"); value != nullptr)
    settings.log_file = value;
  if (const char* value = std::getenv("KAVRELIN_REPORT_PASSWORD"); value != nullptr) {
    settings.report_password = SecretText(std::string_view(value));
  }
  return settings;
}

std::string ReadLogFileSetting(Registry&) noexcept {
  try {
    if (const char* value = std::getenv("KAVRELIN_LOG_FILE"); value != nullptr) return value;
    std::string log_file;
    for (const SettingsFile& file : SettingsFilesRead()) {
      try {
        Apply(ReadEntries(file.path, file.scope), "LogFile", log_file);
      } catch (const SecretError&) {
        // A refused file is said by the logon that reads it after this.
      }
    }
    return log_file;
  } catch (...) {
    return {};
  }
}

}  // namespace kavrelin::sys
