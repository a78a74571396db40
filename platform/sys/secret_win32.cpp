// Settings and secrets on Windows: values under the library's own registry
// key; the password is a DPAPI blob (machine scope) written by
// "kavrelin config", never the text itself.
#include <windows.h>
// wincrypt.h needs the types of windows.h first.
#include <wincrypt.h>

#include "platform/sys/diagnostic_log.h"
#include "platform/sys/secret.h"
#include "platform/sys/setting_number.h"

namespace kavrelin::sys {
namespace {

// Frees a buffer that DPAPI allocated.
class LocalBuffer {
 public:
  explicit LocalBuffer(BYTE* data) : data_(data) {}
  ~LocalBuffer() {
    if (data_ != nullptr) LocalFree(data_);
  }
  LocalBuffer(const LocalBuffer&) = delete;
  LocalBuffer& operator=(const LocalBuffer&) = delete;

 private:
  BYTE* data_;
};

DATA_BLOB Blob(std::string_view bytes) {
  DATA_BLOB blob;
  blob.cbData = static_cast<DWORD>(bytes.size());
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return blob;
}

// A setting of the library's key, or nullopt-like empty result when the key
// or the value is absent (the default then applies).
bool ReadSetting(Registry& registry, const char* name, RegistryValue& value) {
  try {
    value = registry.GetRegistryData(RegistryRoot::LocalMachine, kSettingsKey, name);
    return true;
  } catch (const RegistryError& error) {
    if (error.Code() != kErrorFileNotFound && error.Code() != kErrorCantRead) {
      Diagnostic(std::string("setting ") + name + " could not be read: " + error.what());
    }
    return false;
  }
}

// kavrelin config writes the password as a binary value, a DPAPI blob; a
// value of another type, or an empty one, was set by other means and holds
// no password this library can use. Said with its type, never its content.
void RefuseUnusable(const RegistryValue& value) {
  const char* const fix = "; set it with kavrelin config";
  if (value.kind == RegistryValue::Kind::Text) {
    throw SecretError(std::string("ReportPassword is a string value (REG_SZ or REG_EXPAND_SZ), "
                                  "not the protected binary value the library reads") +
                      fix);
  }
  if (value.kind == RegistryValue::Kind::Integer)
    throw SecretError(std::string("ReportPassword is a number (REG_DWORD), not a protected value") +
                      fix);
  if (value.bytes.empty())
    throw SecretError(std::string("ReportPassword is empty (a binary value of 0 bytes)") + fix);
}

}  // namespace

std::string ProtectSecret(std::string_view plain) {
  DATA_BLOB input = Blob(plain);
  DATA_BLOB output{};
  if (!CryptProtectData(&input, L"Kavrelin", nullptr, nullptr, nullptr,
                        CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &output)) {
    throw SecretError("The password could not be protected (error " +
                      std::to_string(GetLastError()) + ")");
  }
  LocalBuffer owner(output.pbData);
  return std::string(reinterpret_cast<const char*>(output.pbData), output.cbData);
}

SecretText UnprotectSecret(std::string_view blob) {
  DATA_BLOB input = Blob(blob);
  DATA_BLOB output{};
  if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output)) {
    const DWORD code = GetLastError();
    throw SecretError("ReportPassword cannot be decrypted on this machine (" +
                      std::to_string(blob.size()) + " bytes; error " + std::to_string(code) + ": " +
                      SystemErrorMessage(code) +
                      "): it was cut short or changed, or protected on another machine; set it "
                      "again with kavrelin config");
  }
  LocalBuffer owner(output.pbData);
  SecretText plain(std::string_view(reinterpret_cast<const char*>(output.pbData), output.cbData));
  SecureZeroMemory(output.pbData, output.cbData);
  return plain;
}

LibrarySettings ReadLibrarySettings(Registry& registry) {
  LibrarySettings settings;
  RegistryValue value;
  if (ReadSetting(registry, "ReportUserName", value)) settings.report_user_name = value.ToText();
  if (ReadSetting(registry, "LogFile", value)) settings.log_file = value.ToText();
  if (ReadSetting(registry, "QueryTimeout", value))
    settings.query_timeout_seconds = ParseSecondsSetting("QueryTimeout", value.ToText());
  if (ReadSetting(registry, "ReportPassword", value)) {
    RefuseUnusable(value);
    settings.report_password = UnprotectSecret(value.bytes);
  }
  return settings;
}

std::string ReadLogFileSetting(Registry& registry) noexcept {
  try {
    RegistryValue value;
    return ReadSetting(registry, "LogFile", value) ? value.ToText() : std::string();
  } catch (...) {
    return {};
  }
}

}  // namespace kavrelin::sys
