/*
 * Loads the DLL under test from its Unix build path and turns its exports into typed function
 * pointers. The path goes through Wine's own name conversion first, and a failed conversion, load
 * or required lookup throws, so a test stops before calling through a null pointer.
 */
#include "tests/wine/kavrelin_dll.h"

#include <stdexcept>

namespace kavrelin::testing {
namespace {

using WineDosFileName = WCHAR*(CDECL*)(const char*);

const void* AsAddress(FARPROC procedure) { return reinterpret_cast<const void*>(procedure); }

// The cast is unchecked: Function must match the export's real signature and calling convention.
template <typename Function>
Function Export(const LoadedKavrelin& library, const char* name) {
  return reinterpret_cast<Function>(const_cast<void*>(library.Require(name)));
}

}  // namespace

std::wstring KavrelinDllPath() {
  // The build passes the Unix path; Wine names it for Win32 programs.
  auto convert = reinterpret_cast<WineDosFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  // Only Wine's kernel32 exports this function, so null means real Windows.
  if (convert == nullptr) throw std::runtime_error("These tests run under Wine");
  WCHAR* dos_name = convert(KAVRELIN_DLL_UNIX_PATH);
  if (dos_name == nullptr) throw std::runtime_error("Wine cannot name " KAVRELIN_DLL_UNIX_PATH);
  std::wstring path(dos_name);
  // Wine allocates the name on the process heap, and the caller frees it once copied.
  HeapFree(GetProcessHeap(), 0, dos_name);
  return path;
}

LoadedKavrelin::LoadedKavrelin() : module_(LoadLibraryW(KavrelinDllPath().c_str())) {
  if (module_ == nullptr) {
    throw std::runtime_error("LoadLibrary(Kavrelin.dll) failed, error " +
                             std::to_string(GetLastError()));
  }
}

// Pointers held by a HostExports dangle after this, so it must not outlive its library.
LoadedKavrelin::~LoadedKavrelin() { FreeLibrary(module_); }

const void* LoadedKavrelin::ByName(const char* name) const {
  return AsAddress(GetProcAddress(module_, name));
}

// Null when nothing is exported there; the ordinal must fit in 16 bits.
const void* LoadedKavrelin::ByOrdinal(unsigned ordinal) const {
  return AsAddress(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)));
}

const void* LoadedKavrelin::Require(const char* name) const {
  const void* address = ByName(name);
  if (address == nullptr) throw std::runtime_error(std::string("Kavrelin.dll has no ") + name);
  return address;
}

HostExports::HostExports(const LoadedKavrelin& library)
    : connect(Export<NoArguments>(library, "Connectrpr")),
      prepare(Export<NoArguments>(library, "Hazirla")),
      close(Export<NoArguments>(library, "Kapat")),
      run(Export<Raporla>(library, "raporla")) {}

}  // namespace kavrelin::testing
