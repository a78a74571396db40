// libFuzzer target for the answers file parser. Any text either parses or
// fails with a std::runtime_error in the parser's own words ("answers: ..."),
// never a JSON library's raw message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/ui/toolkit_scripted.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    kavrelin::ui::ParseAnswers(text);
  } catch (const std::runtime_error& error) {
    // The reason follows the parser's own prefix; a JSON library's message
    // would start with its "[json.exception." tag there (the input itself
    // may be quoted later in the text, whatever it holds).
    std::string reason = error.what();
    if (reason.rfind("answers: ", 0) != 0) std::abort();
    reason.erase(0, 9);
    if (reason.rfind("not valid JSON: ", 0) == 0) reason.erase(0, 16);
    if (reason.rfind("[json.exception", 0) == 0) std::abort();
  }
  return 0;
}
