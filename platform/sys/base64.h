// Base64 (RFC 4648, the standard alphabet, with padding), for binary data
// kept in text: images embedded in a JSON template.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavrelin::sys {

std::string EncodeBase64(std::string_view bytes);
// The bytes of text, or none when text is not base64: a character outside
// the alphabet, a length that is not a multiple of four, padding anywhere
// but at the end, or bits left over after the last byte. Line breaks and
// blanks are not allowed.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace kavrelin::sys
