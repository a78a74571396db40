// libFuzzer target for the template loader. Any input must either load or
// fail with TemplateFormatError; a template that loads must survive being
// saved in both forms and loaded again, to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavrelin::engine;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Template loaded;
  try {
    loaded = LoadTemplate(bytes);
  } catch (const TemplateFormatError&) {
    return 0;
  }
  const std::string text = SaveTemplateText(loaded);
  if (SaveTemplateText(LoadTemplate(text)) != text) std::abort();
  if (SaveTemplateText(LoadTemplate(SaveTemplateBinary(loaded))) != text) std::abort();
  return 0;
}
