// The binary stored form: a short magic prefix, a format version byte and
// the payload's length (four bytes, little endian), then the template's tree
// as CBOR. The length lets the loader refuse truncated or padded bytes before
// it parses anything.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kavrelin::engine {

inline constexpr std::string_view kBinaryTemplateMagic = "KVTB";
inline constexpr std::uint8_t kBinaryTemplateVersion = 1;
inline constexpr std::size_t kBinaryTemplateHeaderSize = 9;  // magic, version, length

// True when bytes begin with the magic prefix (whatever follows).
bool HasBinaryTemplateMagic(std::string_view bytes);
// The CBOR payload of a binary template; throws TemplateFormatError when the
// version or the length does not match.
std::string_view BinaryTemplatePayload(std::string_view bytes);
// Walks the CBOR items of a payload without recursion and throws
// TemplateFormatError when they nest deeper than the loader's tree depth,
// counting every kind of nesting (arrays, maps, tags, indefinite-length
// strings), or when a chunk of an indefinite-length string is not a definite
// string of its type. The CBOR reader recurses into each of them, so a long
// run of 7f bytes would otherwise end the process. Bytes that are otherwise
// malformed or cut short end the walk quietly: the reader refuses them.
void CheckBinaryTemplateItems(std::string_view payload);
std::string EncodeBinaryTemplate(const nlohmann::json& tree);

}  // namespace kavrelin::engine
