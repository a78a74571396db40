// Text at the ODBC edge: the layer keeps UTF-8 inside and hands the driver
// manager UTF-16 (SQLWCHAR), the only form every driver and Wine's bridge
// accept through the W functions.
#pragma once

#include <string>
#include <string_view>

#include "platform/oracle/odbc_api.h"
#include "platform/sys/secret_buffer.h"

namespace kavrelin::oracle {

using WideText = std::basic_string<SQLWCHAR>;
using SecretWideText = sys::SecretBuffer<SQLWCHAR>;

// Invalid UTF-8 sequences become U+FFFD; nothing is dropped silently.
WideText ToWide(const std::string& utf8);
// The same for a password: the UTF-16 text is made in place, in memory that
// is wiped when it is released.
SecretWideText ToSecretWide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string FromWide(const SQLWCHAR* text, size_t length);
inline std::string FromWide(const WideText& text) { return FromWide(text.data(), text.size()); }

// The conversions are sys/utf8's, the library's one codec: invalid UTF-8
// (overlong forms included) and unpaired surrogates become U+FFFD.

}  // namespace kavrelin::oracle
