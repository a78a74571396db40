// What the designer's server needs of the system, one file per platform:
// random bytes for its token, the options of its listening socket, and the
// system's browser for --open.
#pragma once

#include <httplib.h>

#include <string>

namespace kavrelin::tools {

// 32 random bytes from the system's generator, as 64 hex digits. Throws
// std::runtime_error when the system gives none.
std::string RandomToken();

// The listening socket's options: no other program may bind the same port
// and take its connections.
void ListenSocketOptions(socket_t socket);

// Opens url in the system's browser, without waiting for it; false when
// none could be started.
bool OpenBrowser(const std::string& url);

}  // namespace kavrelin::tools
