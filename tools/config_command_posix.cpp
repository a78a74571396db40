// kavrelin config on Linux: writes the owner-only settings file
// (KAVRELIN_SETTINGS, else ~/.config/kavrelin/settings).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tools/config_command.h"

namespace kavrelin::tools {
namespace {

std::string SettingsPath() {
  if (const char* path = std::getenv("KAVRELIN_SETTINGS"); path != nullptr && *path != '\0')
    return path;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    return std::string(config) + "/kavrelin/settings";
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.config/kavrelin/settings";
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

void PrintSettingsPlace(std::FILE* out) {
  std::fputs(
      "Writes the report account settings to the owner-only settings file\n"
      "($KAVRELIN_SETTINGS, else ~/.config/kavrelin/settings, mode 600).\n"
      "With --password-stdin the password is the first line of standard input.\n",
      out);
}

int WriteSettings(const ReportAccountSettings& settings) {
  if (HasLineBreak(settings.user) || HasLineBreak(settings.log_file)) {
    std::fprintf(stderr, "kavrelin config: a setting must be one line\n");
    return 2;
  }
  const std::filesystem::path path = SettingsPath();
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  // Created with mode 600 from the start, so the password is never readable
  // by others, not even for a moment.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0 || fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    if (fd >= 0) close(fd);
    std::fprintf(stderr, "kavrelin config: cannot write %s\n", path.c_str());
    return 1;
  }
  std::string content =
      "# Kavrelin report account (kavrelin config)\nReportUserName=" + settings.user + "\n";
  if (settings.password) content += "ReportPassword=" + *settings.password + "\n";
  if (!settings.log_file.empty()) content += "LogFile=" + settings.log_file + "\n";
  const bool written =
      write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  close(fd);
  if (!written) {
    std::fprintf(stderr, "kavrelin config: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("settings written to %s\n", path.c_str());
  return 0;
}

}  // namespace kavrelin::tools
