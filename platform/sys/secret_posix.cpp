// Settings and secrets on Linux: the environment (KAVRELIN_REPORT_USER,
// KAVRELIN_REPORT_PASSWORD, KAVRELIN_LOG_FILE) over an owner-only settings
// file (KAVRELIN_SETTINGS, else ~/.config/kavrelin/settings) of
// "Name=Value" lines. A file that anyone but its owner may read, or that
// another user owns, is refused.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/sys/secret.h"

namespace kavrelin::sys {
namespace {

std::string SettingsPath() {
  if (const char* path = std::getenv("KAVRELIN_SETTINGS"); path != nullptr && *path != '\0')
    return path;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    return std::string(config) + "/kavrelin/settings";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::string(home) + "/.config/kavrelin/settings";
  }
  return {};
}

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

std::map<std::string, std::string> ReadSettingsFile(const std::string& path) {
  std::map<std::string, std::string> entries;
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
  std::string content;
  char buffer[4096];
  for (ssize_t count; (count = read(file.Get(), buffer, sizeof buffer)) > 0;) {
    content.append(buffer, static_cast<size_t>(count));
  }
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string::npos) continue;
    entries[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return entries;
}

void Apply(const std::map<std::string, std::string>& entries, const char* name,
           const char* environment, std::string& target) {
  if (const auto entry = entries.find(name); entry != entries.end()) target = entry->second;
  if (const char* value = std::getenv(environment); value != nullptr) target = value;
}

}  // namespace

std::string ProtectSecret(std::string_view) {
  throw SecretError("protected secrets are kept by Windows only; use an owner-only settings file");
}

std::string UnprotectSecret(std::string_view) {
  throw SecretError("protected secrets are kept by Windows only; use an owner-only settings file");
}

LibrarySettings ReadLibrarySettings(Registry&) {
  LibrarySettings settings;
  const auto entries = ReadSettingsFile(SettingsPath());
  Apply(entries, "ReportUserName", "KAVRELIN_REPORT_USER", settings.report_user_name);
  Apply(entries, "ReportPassword", "KAVRELIN_REPORT_PASSWORD", settings.report_password);
  Apply(entries, "LogFile", "KAVRELIN_LOG_FILE", settings.log_file);
  return settings;
}

}  // namespace kavrelin::sys
