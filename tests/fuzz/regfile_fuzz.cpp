// libFuzzer target for the .reg file reader. Any file either yields the
// value or fails with RegistryError carrying one of the system's own texts
// (never a library's message such as "stoul").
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
      if (error.what() != SystemErrorMessage(error.Code())) std::abort();
    }
  }
  return 0;
}
