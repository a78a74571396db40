// The registry on Windows: the real one, read with the wide-character API.
// Text is read as UTF-16 and given as UTF-8, whole: never through the ANSI
// code page, which would turn a letter it lacks into a look-alike.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/sys/code_page.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_key_win32.h"
#include "platform/sys/registry_value.h"
#include "platform/sys/wide_text_win32.h"

namespace kavrelin::sys {
namespace {

HKEY RootHandle(RegistryRoot root) {
  return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// KEY_READ first; where that is refused, the narrower read rights, the way
// a read-only open has always been tried here.
HKEY OpenForReading(RegistryRoot root, const std::wstring& path) {
  const REGSAM attempts[] = {
      KEY_READ, STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, KEY_QUERY_VALUE};
  LONG status = ERROR_SUCCESS;
  for (REGSAM access : attempts) {
    HKEY key = nullptr;
    status = RegOpenKeyExW(RootHandle(root), path.c_str(), 0, access, &key);
    if (status == ERROR_SUCCESS) return key;
  }
  // The registry functions return their error rather than setting it; it
  // becomes the thread's last error so that the message names the real cause.
  SetLastError(static_cast<DWORD>(status));
  const DWORD code = GetLastError();
  throw RegistryError(SystemErrorMessage(code), code);
}

[[noreturn]] void ThrowCantRead() {
  throw RegistryError(SystemErrorMessage(kErrorCantRead), kErrorCantRead);
}

std::string ReadBytes(HKEY key, const std::wstring& name, DWORD size) {
  std::string bytes(size, '\0');
  DWORD read_size = size;
  DWORD type = 0;
  const LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(bytes.data()), &read_size);
  if (status != ERROR_SUCCESS || read_size != size) ThrowCantRead();
  return bytes;
}

class Win32Registry final : public Registry {
 public:
  RegistryValue GetRegistryData(RegistryRoot root, const std::string& key_path,
                                const std::string& value_name) override {
    std::string path = key_path;
    if (!path.empty() && path.front() == '\\') path.erase(0, 1);
    const RegistryKey owned_key(OpenForReading(root, Wide(path)));
    const HKEY key = owned_key.Get();
    const std::wstring name = Wide(value_name);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      ThrowCantRead();
    // Types the library does not read are refused before their data is.
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_DWORD && type != REG_BINARY)
      ThrowCantRead();
    return DecodeRegistryValue(type, ReadBytes(key, name, size));
  }
};

}  // namespace

std::unique_ptr<Registry> CreateRegistry() { return std::make_unique<Win32Registry>(); }

std::string SystemErrorMessage(uint32_t code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length > 0 && buffer != nullptr) text.assign(buffer, buffer + length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
    text.pop_back();
  if (text.empty()) return "System error " + std::to_string(code);
  return Utf16ToUtf8(text);
}

}  // namespace kavrelin::sys
