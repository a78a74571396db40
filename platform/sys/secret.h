// Protected secrets and the report account settings. On Windows the settings
// are values under the library's own key (kSettingsKey under
// HKEY_LOCAL_MACHINE) and the password is a DPAPI blob bound to the machine;
// on Linux they come from the environment or an owner-only settings file.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/sys/registry.h"
#include "platform/sys/secret_buffer.h"

namespace kavrelin::sys {

// The library's registry key under HKEY_LOCAL_MACHINE (Windows).
inline constexpr const char* kSettingsKey = "\\SOFTWARE\\VELMORA\\Kavrelin";
inline constexpr const char* kDefaultReportUserName = "Rapor";

// A secret could not be protected or recovered, or the settings could not be
// read. The message never contains the secret.
class SecretError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The time limit of every query when the settings name none (QueryTimeout).
inline constexpr int kDefaultQueryTimeoutSeconds = 300;

struct LibrarySettings {
  std::string report_user_name = kDefaultReportUserName;
  SecretText report_password;                               // no default: empty when not set
  std::string log_file;                                     // diagnostic log file; empty for none
  int query_timeout_seconds = kDefaultQueryTimeoutSeconds;  // 0: no limit
};

// Reads the settings. A setting that is absent keeps its default; a setting
// that is present but cannot be used (a blob that does not decrypt, a file
// that others can read) throws SecretError. The password is read into its
// SecretText without a copy elsewhere in our memory; a password given in the
// environment stays in the environment, which is the host's.
LibrarySettings ReadLibrarySettings(Registry& registry);

// The log file setting alone, whatever the state of the others: a password
// that cannot be used must still reach the log, with why. "" for none, or
// when the setting itself cannot be read. Never throws.
std::string ReadLogFileSetting(Registry& registry) noexcept;

// DPAPI, machine scope (Windows): the blob that only this machine can turn
// back into the text. Elsewhere both throw SecretError.
std::string ProtectSecret(std::string_view plain);
SecretText UnprotectSecret(std::string_view blob);

}  // namespace kavrelin::sys
