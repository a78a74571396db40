// RegistryKey: an open registry key, closed on every path out. For the
// registry back end and the tools that write the settings key.
#pragma once

#include <windows.h>

namespace kavrelin::sys {

class RegistryKey {
 public:
  RegistryKey() = default;
  explicit RegistryKey(HKEY key) : key_(key) {}
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  HKEY Get() const { return key_; }
  // For RegOpenKeyExW and RegCreateKeyExW to fill; the key must be empty.
  HKEY* Receive() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace kavrelin::sys
