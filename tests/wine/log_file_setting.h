// The library's diagnostic log file, named in its registry key (LogFile
// under HKEY_LOCAL_MACHINE\SOFTWARE\VELMORA\Kavrelin) for a test's time and
// read back; the value goes when the test ends, the file too unless kept.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "tests/support/local_path.h"

namespace kavrelin::testing {

class LogFileSetting {
 public:
  enum class After { RemoveTheFile, KeepTheFile };

  LogFileSetting(std::string unix_path, After after)
      : unix_path_(std::move(unix_path)), after_(after) {
    std::filesystem::remove(LocalPath(unix_path_));
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VELMORA\\Kavrelin", 0, nullptr, 0,
                    KEY_SET_VALUE, nullptr, &key_, nullptr);
    const std::wstring value = LocalPath(unix_path_).wstring();
    RegSetValueExW(key_, L"LogFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  ~LogFileSetting() {
    RegDeleteValueW(key_, L"LogFile");
    RegCloseKey(key_);
    if (after_ == After::RemoveTheFile) std::filesystem::remove(LocalPath(unix_path_));
  }
  LogFileSetting(const LogFileSetting&) = delete;
  LogFileSetting& operator=(const LogFileSetting&) = delete;

  std::string Text() const {
    std::ifstream file(LocalPath(unix_path_), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

 private:
  std::string unix_path_;
  After after_;
  HKEY key_ = nullptr;
};

}  // namespace kavrelin::testing
