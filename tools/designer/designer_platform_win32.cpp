// Winsock (through httplib.h) before windows.h, which would bring the old
// socket header.
#include <winsock2.h>
// after winsock2.h
#include <windows.h>
// after windows.h
#include <bcrypt.h>
#include <shellapi.h>

#include <cstdio>
#include <stdexcept>

#include "platform/sys/wide_text_win32.h"
#include "tools/designer/designer_platform.h"

namespace kavrelin::tools {

std::string RandomToken() {
  unsigned char bytes[32];
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
    throw std::runtime_error("the system gave no random bytes");
  std::string token;
  char hex[3];
  for (const unsigned char byte : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", byte);
    token += hex;
  }
  return token;
}

void ListenSocketOptions(socket_t socket) {
  // No other program may bind the port while the designer listens on it.
  BOOL yes = TRUE;
  setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
             sizeof yes);
}

bool OpenBrowser(const std::string& url) {
  const std::wstring wide = sys::Wide(url);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace kavrelin::tools
