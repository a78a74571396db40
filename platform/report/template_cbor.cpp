/*
 * Wraps a template's CBOR tree in a checked binary header and takes it off again.
 * EncodeBinaryTemplate writes magic, version and length in the order in which
 * BinaryTemplatePayload expects them.
 */
#include "platform/report/template_cbor.h"

#include "platform/report/template_error.h"

namespace kavrelin::engine {

bool HasBinaryTemplateMagic(std::string_view bytes) {
  return bytes.substr(0, kBinaryTemplateMagic.size()) == kBinaryTemplateMagic;
}

// The magic is not checked here, so callers test HasBinaryTemplateMagic first. The result points
// into bytes, which must outlive it.
std::string_view BinaryTemplatePayload(std::string_view bytes) {
  if (bytes.size() < kBinaryTemplateHeaderSize)
    throw TemplateFormatError("binary template: header truncated");
  if (static_cast<std::uint8_t>(bytes[4]) != kBinaryTemplateVersion)
    throw TemplateFormatError("binary template: unknown version");
  // Built from the highest byte down: stored bytes 01 02 00 00 give 0x0201, which is 513.
  std::uint32_t length = 0;
  for (int index = 3; index >= 0; --index)
    length = (length << 8) | static_cast<std::uint8_t>(bytes[5 + static_cast<std::size_t>(index)]);
  if (length != bytes.size() - kBinaryTemplateHeaderSize)
    throw TemplateFormatError("binary template: the stored length does not match the data");
  return bytes.substr(kBinaryTemplateHeaderSize);
}

std::string EncodeBinaryTemplate(const nlohmann::json& tree) {
  const std::vector<std::uint8_t> payload = nlohmann::json::to_cbor(tree);
  std::string bytes(kBinaryTemplateMagic);
  bytes += static_cast<char>(kBinaryTemplateVersion);
  auto length = static_cast<std::uint32_t>(payload.size());
  for (int index = 0; index < 4; ++index) {
    bytes += static_cast<char>(length & 0xFFu);
    length >>= 8;
  }
  bytes.append(payload.begin(), payload.end());
  return bytes;
}

}  // namespace kavrelin::engine
