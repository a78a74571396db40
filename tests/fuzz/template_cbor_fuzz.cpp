// libFuzzer target for the binary (CBOR) template form: the input is the
// payload, framed with a valid header so that every input reaches the CBOR
// reader. It either loads or fails with TemplateFormatError; a template that
// loads saves to CBOR and loads again to the same template.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/report/template_cbor.h"
#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavrelin::engine;
  std::string bytes(kBinaryTemplateMagic);
  bytes += static_cast<char>(kBinaryTemplateVersion);
  auto length = static_cast<std::uint32_t>(size);
  for (int index = 0; index < 4; ++index) {
    bytes += static_cast<char>(length & 0xFFu);
    length >>= 8;
  }
  bytes.append(reinterpret_cast<const char*>(data), size);
  std::string text;
  std::string binary;
  try {
    const Template loaded = LoadTemplate(bytes);
    text = SaveTemplateText(loaded);
    binary = SaveTemplateBinary(loaded);
  } catch (const TemplateFormatError&) {
    return 0;
  }
  if (SaveTemplateText(LoadTemplate(binary)) != text) std::abort();
  return 0;
}
