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

// The longest password taken from input, in bytes of UTF-8: room for any
// passphrase (Oracle takes 1024 bytes at most), and a bound on what a
// wrong pipe can make us hold.
inline constexpr std::size_t kLongestPassword = 1024;

// A password given on standard input ("kavrelin config --password-stdin"):
// its first line, as ReadSecretLine reads it, where a byte order mark says
// what the text is: UTF-8's is dropped, UTF-16's (little- or big-endian, as
// PowerShell and Notepad write files) is decoded. Throws std::runtime_error
// saying why, never with the text, when there is no line or an empty one,
// when it holds a NUL, is not valid UTF-8 (or UTF-16), or is longer than
// kLongestPassword bytes (reading stops there).
SecretText ReadPasswordInput(std::FILE* in);

}  // namespace kavrelin::sys
