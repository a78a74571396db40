// The real registry: values written with RegSetValueExW, as regedit or an
// installer would write them.
#include <windows.h>

#include <stdexcept>

#include "platform/sys/wide_text_win32.h"
#include "tests/platform/sys/registry_writer.h"

namespace kavrelin::testing {
namespace {

using sys::Wide;

// Registry functions return their error code directly, so the status is checked and not
// GetLastError.
void Check(LONG status, const char* what) {
  if (status != ERROR_SUCCESS)
    throw std::runtime_error(std::string(what) + " failed: " + std::to_string(status));
}

void SetRaw(const std::string& key_path, const std::string& name, DWORD type, const BYTE* data,
            DWORD size) {
  HKEY key = nullptr;
  // Opens the key or creates it if absent, so a value can also be set after DeleteKey.
  Check(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(key_path).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr),
        "RegCreateKeyExW");
  const LONG status = RegSetValueExW(key, Wide(name).c_str(), 0, type, data, size);
  // Closed before the check, because Check throws and the handle would leak.
  RegCloseKey(key);
  Check(status, "RegSetValueExW");
}

}  // namespace

RegistryWriter::RegistryWriter(std::string key_path) : key_path_(std::move(key_path)) {
  // Must come before the create, which would otherwise open an existing key with its old values.
  DeleteKey();
  HKEY key = nullptr;
  Check(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(key_path_).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr),
        "RegCreateKeyExW");
  RegCloseKey(key);
}

RegistryWriter::~RegistryWriter() { DeleteKey(); }

void RegistryWriter::Set(const std::string& name, RegistryType type, const std::string& data) {
  if (type == RegistryType::Binary) {
    SetRaw(key_path_, name, REG_BINARY, reinterpret_cast<const BYTE*>(data.data()),
           static_cast<DWORD>(data.size()));
    return;
  }
  std::wstring wide = Wide(data);
  // "one\ntwo" becomes one NUL two NUL NUL: this branch adds the NUL that ends the last part, and
  // the push after it adds the one that ends the list.
  if (type == RegistryType::MultiString) {
    for (wchar_t& unit : wide) {
      if (unit == L'\n') unit = L'\0';
    }
    wide.push_back(L'\0');
  }
  wide.push_back(L'\0');
  // The RegistryType numbers equal the Win32 REG_ codes, so a cast is enough. The size is in bytes
  // and includes the terminators.
  SetRaw(key_path_, name, static_cast<DWORD>(type), reinterpret_cast<const BYTE*>(wide.data()),
         static_cast<DWORD>(wide.size() * sizeof(wchar_t)));
}

void RegistryWriter::SetDword(const std::string& name, uint32_t value) {
  SetRaw(key_path_, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Removes the key with its values and subkeys. The status is dropped because the constructor calls
// this when the key may not exist, and the destructor must not throw.
void RegistryWriter::DeleteKey() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, Wide(key_path_).c_str()); }

}  // namespace kavrelin::testing
