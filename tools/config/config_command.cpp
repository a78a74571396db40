// kavrelin config: the report account settings from the command line. Only
// what is given changes. The password is read from standard input, never
// from the command line, where other users could see it in the process list.
#include "tools/config/config_command.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/sys/secret.h"
#include "platform/sys/secret_input.h"
#include "platform/sys/setting_number.h"
#include "tools/command/command_line.h"
#include "tools/command/exit_codes.h"
#include "tools/store/store_command.h"

namespace kavrelin::tools {
namespace {

// Ends after the options with a blank line; RunConfigCommand appends the settings' location and
// the exit codes to it.
constexpr const char* kHelp =
    "usage: kavrelin config [--system] [--user NAME] [--password-stdin | --clear-password]\n"
    "                       [--log-file PATH | --no-log-file] [--query-timeout SECONDS]\n"
    "       kavrelin config --show\n\n"
    "Changes the report account settings given, and only those; the others keep\n"
    "their stored values. --show prints them, the password only as set or not set.\n\n"
    "  --user NAME       the report account's user name (default \"Rapor\")\n"
    "  --password-stdin  the password: the first line of standard input (UTF-8, or\n"
    "                    UTF-16 with its byte order mark; at most 1024 bytes, no NUL)\n"
    "  --clear-password  removes the stored password\n"
    "  --log-file PATH   the diagnostic log file, where the library writes the\n"
    "                    errors it does not show (never a password)\n"
    "  --no-log-file     removes the log file setting\n"
    "  --query-timeout SECONDS\n"
    "                    the most seconds any one query may take (QueryTimeout):\n"
    "                    0 for no limit, at most 2147483; without it 300\n"
    "  --show            prints the stored settings\n"
    "  --system          (Linux) changes the system-wide file /etc/kavrelin/settings\n"
    "                    (as root) instead of this user's own\n\n";

// An absent setting has no line break. On Linux each setting is stored as one name=value line, so
// a value such as "ann\nLogFile=x" would otherwise add a second setting.
bool HasLineBreak(const std::optional<std::string>& text) {
  return text && text->find_first_of("\r\n") != std::string::npos;
}

// The library opens the log file when it needs it and cannot say then that
// it failed; a folder that is not there is said now.
void WarnOfMissingFolder(const std::string& log_file) {
  // A bare file name such as "kav.log" has an empty parent path and gives no warning. With the
  // error_code overload, a folder that cannot be examined counts as missing instead of throwing.
  const std::filesystem::path folder = std::filesystem::path(log_file).parent_path();
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return;
  std::fprintf(stderr,
               "kavrelin config: warning: the folder %s does not exist; the library cannot "
               "write its log file until it does\n",
               folder.string().c_str());
}

// Each setting that is not stored is printed with its fallback or as absent. An exception from
// ReadStoredSettings passes through to RunConfigCommand, which turns it into kFailed.
int Show() {
  const StoredSettings stored = ReadStoredSettings();
  std::printf("settings in %s\n", stored.place.c_str());
  std::printf("  ReportUserName  %s\n",
              stored.user ? stored.user->c_str() : "(not set: \"Rapor\")");
  std::printf("  ReportPassword  %s\n", stored.password_set ? "set" : "not set");
  std::printf("  LogFile         %s\n", stored.log_file ? stored.log_file->c_str() : "(none)");
  // The stored text is printed without being parsed, so a value that is not a number still appears
  // as it stands.
  if (stored.query_timeout) {
    std::printf("  QueryTimeout    %s\n", stored.query_timeout->c_str());
  } else {
    std::printf("  QueryTimeout    (not set: %d)\n", sys::kDefaultQueryTimeoutSeconds);
  }
  return kSuccess;
}

}  // namespace

// Collects the whole change in memory first and calls ApplySettings once at the end, so any option
// refused on the way returns kUsage with the stored settings untouched. Failures of the storage
// itself arrive as exceptions and become kFailed.
int RunConfigCommand(const Arguments& arguments) {
  auto app = NewCommandLine("config");
  SettingsChange change;
  std::string user;
  std::string log_file;
  std::string query_timeout;
  bool password_from_stdin = false;
  bool no_log_file = false;
  bool show = false;
  CLI::Option* user_option = app->add_option("--user", user);
  CLI::Option* password_option = app->add_flag("--password-stdin", password_from_stdin);
  CLI::Option* clear_option = app->add_flag("--clear-password", change.clear_password);
  CLI::Option* log_option = app->add_option("--log-file", log_file);
  CLI::Option* no_log_option = app->add_flag("--no-log-file", no_log_file);
  CLI::Option* timeout_option = app->add_option("--query-timeout", query_timeout);
  // Each pair asks for a value and its removal at once. Without the exclusion both would parse,
  // and --no-log-file would silently win over --log-file, because it is applied later.
  password_option->excludes(clear_option);
  log_option->excludes(no_log_option);
  CLI::Option* system_option = app->add_flag("--system", change.system);
  // Combining --show with any other setting option, --system included, is a usage error, so
  // showing never drops a requested change.
  app->add_flag("--show", show)
      ->excludes(user_option, password_option, clear_option, log_option, no_log_option,
                 timeout_option, system_option);
  const std::string help = kHelp + SettingsPlaceHelp() + "\n" + kExitCodeHelp;
  // The variables and counts used below are filled by this call, so nothing may read them earlier.
  if (const auto answered = ParseOrAnswer(*app, arguments, "config", help)) return *answered;
  try {
    if (show) return Show();
    // --system only selects where to write, so given alone it still counts as nothing to change.
    // The count() calls tell an option that was given from one left out, whatever its value.
    if (!user_option->count() && !password_from_stdin && !change.clear_password &&
        !log_option->count() && !no_log_file && !timeout_option->count()) {
      std::fprintf(stderr,
                   "kavrelin config: nothing to change; give a setting, or --show "
                   "(see kavrelin config --help)\n");
      return kUsage;
    }
    if (user_option->count()) {
      // Catches an empty name as well as one of only spaces and tabs. A name with other characters
      // is kept as typed, surrounding blanks included.
      if (user.find_first_not_of(" \t") == std::string::npos) {
        std::fprintf(stderr,
                     "kavrelin config: --user needs a user name (without --user the account is "
                     "\"Rapor\")\n");
        return kUsage;
      }
      change.user = user;
    }
    if (log_option->count()) change.log_file = log_file;
    // The empty string is the mark for removal, unlike nullopt, which leaves the stored log file
    // alone.
    if (no_log_file) change.log_file = std::string();
    if (timeout_option->count()) {
      // The library's own reader of the setting, so that what is stored
      // here is what a logon accepts.
      try {
        // Caught here so that a bad number ends with kUsage; the outer handler would report it as
        // kFailed.
        change.query_timeout = sys::ParseSecondsSetting("QueryTimeout", query_timeout);
      } catch (const sys::SecretError& refused) {
        std::fprintf(stderr, "kavrelin config: --query-timeout: %s\n", refused.what());
        return kUsage;
      }
    }
    // Comes after the user name and timeout checks, so a mistake in those is reported before
    // standard input is read.
    if (password_from_stdin) {
      // Read straight into wiped memory: no std::string holds it on the way.
      try {
        change.password = sys::ReadPasswordInput(stdin);
      } catch (const std::runtime_error& refused) {
        std::fprintf(stderr, "kavrelin config: --password-stdin: %s\n", refused.what());
        return kUsage;
      }
    }
    if (HasLineBreak(change.user) || HasLineBreak(change.log_file)) {
      std::fprintf(stderr, "kavrelin config: a setting must be one line\n");
      return kUsage;
    }
    // The one call here that changes stored settings; every check that can refuse the command line
    // has to stay above it.
    const std::string place = ApplySettings(change);
    std::printf("settings changed in %s\n", place.c_str());
    // Runs after the change is stored and only warns: the exit code remains kSuccess. A removed
    // log file has no folder to look for.
    if (change.log_file && !change.log_file->empty()) WarnOfMissingFolder(*change.log_file);
    return kSuccess;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin config: %s\n", error.what());
    return kFailed;
  }
}

}  // namespace kavrelin::tools
