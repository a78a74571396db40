// kavrelin config on Windows: the report account settings under the
// library's registry key, the password as a DPAPI blob bound to this machine.
// Changing them needs an administrator (HKEY_LOCAL_MACHINE).
#include <windows.h>

#include <stdexcept>

#include "platform/sys/registry.h"
#include "platform/sys/registry_key_win32.h"
#include "platform/sys/secret.h"
#include "platform/sys/wide_text_win32.h"
#include "tools/config/config_command.h"

namespace kavrelin::tools {
namespace {

using sys::Wide;

// kSettingsKey begins with a separator, as ApplySettings relies on when it cuts the first
// character, so plain joining gives the full path shown in messages and in StoredSettings::place.
std::string Place() { return std::string("HKEY_LOCAL_MACHINE") + sys::kSettingsKey; }

// size counts bytes, not characters. Failure is thrown, so a caller that gets past this call knows
// the value was stored.
void SetValue(HKEY key, const wchar_t* name, DWORD type, const void* data, size_t size) {
  if (RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data),
                     static_cast<DWORD>(size)) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot write " + sys::Narrow(name) + " under " + Place());
  }
}

void SetText(HKEY key, const wchar_t* name, const std::string& text) {
  const std::wstring wide = Wide(text);
  // REG_SZ data includes its terminating null, hence the + 1: "abc" is stored as 4 wide
  // characters, 8 bytes.
  SetValue(key, name, REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

void Remove(HKEY key, const wchar_t* name) {
  const LONG status = RegDeleteValueW(key, name);
  // A value that is already absent counts as removed, so clearing a setting twice succeeds.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
    throw std::runtime_error("cannot remove " + sys::Narrow(name) + " under " + Place());
}

std::optional<std::string> Read(sys::Registry& registry, const char* name) {
  try {
    return registry.GetRegistryData(sys::RegistryRoot::LocalMachine, sys::kSettingsKey, name)
        .ToText();
  } catch (const sys::RegistryError&) {
    // A RegistryError reads as "not set", which lets ReadStoredSettings fill in the other values.
    // Other exceptions pass through to the caller.
    return std::nullopt;
  }
}

}  // namespace

std::string SettingsPlaceHelp() {
  return "The settings are kept under " + Place() +
         "\n(changing them needs an administrator); the password is stored protected\n"
         "for this machine (DPAPI).\n";
}

std::string ApplySettings(const SettingsChange& change) {
  // Protected before the key is opened or created: if ProtectSecret throws, the registry has not
  // been touched.
  const std::string blob = change.password ? sys::ProtectSecret(change.password->View()) : "";
  sys::RegistryKey key;
  // RegCreateKeyExW takes the subkey path without a leading separator, so the first character of
  // kSettingsKey is dropped.
  const std::wstring path = Wide(std::string(sys::kSettingsKey).substr(1));
  // Opens the key when it exists and creates it when it does not, so a first run needs no separate
  // setup.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      key.Receive(), nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot open " + Place() + " (administrator needed)");
  }
  // A member of change that is not set leaves the stored value as it is; the same holds for each
  // setting below.
  if (change.user) SetText(key.Get(), L"ReportUserName", *change.user);
  if (change.password) SetValue(key.Get(), L"ReportPassword", REG_BINARY, blob.data(), blob.size());
  // Comes after the write, so a change that both sets and clears the password ends with none
  // stored.
  if (change.clear_password) Remove(key.Get(), L"ReportPassword");
  if (change.log_file) {
    // An empty path means no log file: the value is deleted, not stored as an empty string.
    if (change.log_file->empty()) {
      Remove(key.Get(), L"LogFile");
    } else {
      SetText(key.Get(), L"LogFile", *change.log_file);
    }
  }
  if (change.query_timeout) {
    const DWORD seconds = static_cast<DWORD>(*change.query_timeout);
    SetValue(key.Get(), L"QueryTimeout", REG_DWORD, &seconds, sizeof seconds);
  }
  return Place();
}

StoredSettings ReadStoredSettings() {
  const auto registry = sys::CreateRegistry();
  StoredSettings settings;
  settings.place = Place();
  settings.user = Read(*registry, "ReportUserName");
  // Only the password's presence is passed on; the value read is dropped here.
  settings.password_set = Read(*registry, "ReportPassword").has_value();
  settings.log_file = Read(*registry, "LogFile");
  settings.query_timeout = Read(*registry, "QueryTimeout");
  return settings;
}

}  // namespace kavrelin::tools
