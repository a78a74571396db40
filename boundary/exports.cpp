// The nine exports. Each catches everything at its outermost level and calls
// one function of the library; no C++ exception crosses into the host.
//
// The host shares its memory manager with its modules, but no memory changes
// owner through these functions (integers in and out, and a text that stays
// the host's), so the library keeps its own heap and needs no such manager.
#include "boundary/exports.h"

#include "boundary/lifecycle.h"

namespace {

constexpr KavrelinResult kOk = 0;
constexpr KavrelinResult kClassNotAvailable = static_cast<KavrelinResult>(0x80040111u);
constexpr int32_t kFailure = 0;
constexpr int32_t kReported = 1;

}  // namespace

extern "C" {

KavrelinResult KAVRELIN_STDCALL DllUnregisterServer(void) { return kOk; }

KavrelinResult KAVRELIN_STDCALL DllRegisterServer(void) { return kOk; }

// The library never holds COM objects or class-factory locks.
KavrelinResult KAVRELIN_STDCALL DllCanUnloadNow(void) { return kOk; }

// No COM class is served, whatever is asked for.
KavrelinResult KAVRELIN_STDCALL DllGetClassObject(const KavrelinGuid*, const KavrelinGuid*,
                                                  void** object) {
  if (object != nullptr) *object = nullptr;
  return kClassNotAvailable;
}

int32_t KAVRELIN_STDCALL Hazirla(void) {
  try {
    return kavrelin::Hazirla();
  } catch (...) {
    return kFailure;
  }
}

int32_t KAVRELIN_STDCALL Kapat(void) {
  try {
    return kavrelin::Kapat();
  } catch (...) {
    return kFailure;
  }
}

int32_t KAVRELIN_STDCALL raporla(const char* kurumno, int32_t sqlid, int32_t itemid) {
  try {
    return kavrelin::RaporlaOnCheckedInstances(kurumno, sqlid, itemid);
  } catch (...) {
    return kReported;
  }
}

int32_t KAVRELIN_STDCALL Connectrpr(void) {
  try {
    return kavrelin::Connectrpr();
  } catch (...) {
    return kFailure;
  }
}

// Wraps modulo 2^32; computed unsigned so the overflow is defined.
int32_t KAVRELIN_REGISTER_ARGS Topla(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // extern "C"
