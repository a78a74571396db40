// The Kavrelin.dll of this build, loaded into a Win32 test program with
// LoadLibrary, as the host application loads it. Each LoadedKavrelin loads
// the library and frees it again, so a test that holds the only one starts
// from a freshly loaded library: both references empty.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kavrelin::testing {

// Kavrelin.dll's export table as hosts link it: every name with its ordinal.
struct ExportEntry {
  const char* name;
  unsigned ordinal;
};
inline constexpr ExportEntry kKavrelinExports[] = {
    {"DllUnregisterServer", 1},
    {"DllRegisterServer", 2},
    {"DllCanUnloadNow", 3},
    {"DllGetClassObject", 4},
    {"Hazirla", 5},
    {"Kapat", 6},
    {"raporla", 7},
    {"Connectrpr", 8},
    {"Topla", 9},
};

// The DLL's path as this program opens it (Wine's DOS name of the file the
// build produced).
std::wstring KavrelinDllPath();

class LoadedKavrelin {
 public:
  // Throws std::runtime_error with the loader's error code on failure.
  LoadedKavrelin();
  ~LoadedKavrelin();
  LoadedKavrelin(const LoadedKavrelin&) = delete;
  LoadedKavrelin& operator=(const LoadedKavrelin&) = delete;

  HMODULE Module() const { return module_; }
  // The export's address, or nullptr when the table has no such entry.
  const void* ByName(const char* name) const;
  const void* ByOrdinal(unsigned ordinal) const;
  // As ByName, but throws std::runtime_error when the export is missing.
  const void* Require(const char* name) const;

 private:
  HMODULE module_;
};

// The exports a host calls, typed as the host declares them (stdcall).
struct HostExports {
  using NoArguments = int32_t(__stdcall*)();
  using Raporla = int32_t(__stdcall*)(const char* member, int32_t sql, int32_t item);

  // Throws std::runtime_error when one is missing.
  explicit HostExports(const LoadedKavrelin& library);

  NoArguments connect;  // Connectrpr
  NoArguments prepare;  // Hazirla
  NoArguments close;    // Kapat
  Raporla run;          // raporla
};

}  // namespace kavrelin::testing
