// Reading a password from standard input without leaving copies of it: the
// characters go one by one into a SecretText (which wipes what it drops),
// with the stream's own buffer turned off so the C library keeps none.
#pragma once

#include <cstdio>
#include <optional>

#include "platform/sys/secret_buffer.h"

namespace kavrelin::sys {

// The first line of in, without its line break (LF, or CR LF as Windows
// consoles and pipes give it); a last line without a break counts. nullopt
// when in held no line at all. Call it before anything else reads in: it
// turns in's buffering off, and a buffer filled earlier would hold the
// line too.
std::optional<SecretText> ReadSecretLine(std::FILE* in);

}  // namespace kavrelin::sys
