// libFuzzer target for the .reg file reader. Any file either yields the
// value or fails with RegistryError carrying one of the system's own texts,
// alone or followed by what to mend in brackets (never a library's message
// such as "stoul").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sys/registry_regfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavrelin::sys;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"ServerName", "", "x"}) {
    try {
      ReadRegFileValue(text, RegistryRoot::LocalMachine, "\\SOFTWARE\\VELMORA\\APP", name);
    } catch (const RegistryError& error) {
      const std::string said = error.what();
      const std::string system = SystemErrorMessage(error.Code());
      if (said != system && (said.rfind(system + " (", 0) != 0 || said.back() != ')')) std::abort();
    }
  }
  return 0;
}
