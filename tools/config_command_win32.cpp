// kavrelin config on Windows: writes the report account settings under the
// library's registry key, the password as a DPAPI blob bound to this machine.
// Needs an administrator (HKEY_LOCAL_MACHINE).
#include <windows.h>

#include "platform/sys/registry_key_win32.h"
#include "platform/sys/secret.h"
#include "platform/sys/wide_text_win32.h"
#include "tools/config_command.h"

namespace kavrelin::tools {
namespace {

using sys::Wide;

// size is in bytes. The result is returned, not thrown, so that WriteSettings can chain the writes
// and report once.
bool SetValue(HKEY key, const wchar_t* name, DWORD type, const void* data, size_t size) {
  return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data),
                        static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

bool SetText(HKEY key, const wchar_t* name, const std::string& text) {
  const std::wstring wide = Wide(text);
  // The terminating null belongs to REG_SZ data, so a name of 5 characters is written as 6 wide
  // characters, 12 bytes.
  return SetValue(key, name, REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

}  // namespace

void PrintSettingsPlace(std::FILE* out) {
  std::fprintf(out,
               "Writes the report account settings under HKEY_LOCAL_MACHINE%s\n"
               "(administrator). With --password-stdin the password is the first line of\n"
               "standard input; it is stored protected for this machine (DPAPI).\n",
               sys::kSettingsKey);
}

// Works in three steps: protect the password, open the key, write the values. A failure in one of
// them prints its reason to standard error and returns 1.
int WriteSettings(const ReportAccountSettings& settings) {
  std::string blob;
  // Done before the key is opened, so a password that cannot be protected leaves the registry
  // unchanged.
  if (settings.password) {
    try {
      blob = sys::ProtectSecret(*settings.password);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "kavrelin config: %s\n", error.what());
      return 1;
    }
  }
  sys::RegistryKey owned_key;
  // The key path given to RegCreateKeyExW must not start with a separator; the messages below keep
  // it, since there it follows the root's name.
  const std::wstring path = Wide(std::string(sys::kSettingsKey).substr(1));
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      owned_key.Receive(), nullptr) != ERROR_SUCCESS) {
    std::fprintf(stderr,
                 "kavrelin config: cannot open HKEY_LOCAL_MACHINE%s (administrator needed)\n",
                 sys::kSettingsKey);
    return 1;
  }
  const HKEY key = owned_key.Get();
  // The user name is written on each run, whether or not it differs from the stored one.
  bool written = SetText(key, L"ReportUserName", settings.user);
  // The && stops at the first failure: the later values are then not attempted. Without a new
  // password the stored one stays.
  if (settings.password)
    written = written && SetValue(key, L"ReportPassword", REG_BINARY, blob.data(), blob.size());
  // An empty path writes nothing, so a log file stored earlier stays in force.
  if (!settings.log_file.empty()) written = written && SetText(key, L"LogFile", settings.log_file);
  if (!written) {
    std::fprintf(stderr, "kavrelin config: the settings could not be written\n");
    return 1;
  }
  std::printf("settings written under HKEY_LOCAL_MACHINE%s\n", sys::kSettingsKey);
  return 0;
}

}  // namespace kavrelin::tools
