// Kavrelin.dll loaded into a Win32 program as the host loads it: every
// export by name and by ordinal, each called with its exact convention, and
// the lifecycle of the two instances without a logon.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/wine/call_thunk.h"
#include "tests/wine/kavrelin_dll.h"

namespace kavrelin::testing {
namespace {

constexpr uint32_t kClassNotAvailable = 0x80040111u;
constexpr uint32_t kGarbage = 0xDEADBEEFu;

uint32_t Address(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// A call of an export without arguments. Whatever convention the host
// declares, the callee must take nothing from the stack.
uint32_t CallWithoutArguments(const LoadedKavrelin& library, const char* name) {
  ThunkResult result = CallWithLayout(library.Require(name), kGarbage, kGarbage, {});
  EXPECT_EQ(result.stack_delta, 0) << name << " moved the stack";
  return result.eax;
}

TEST(KavrelinDll, ReachesEveryExportByNameAndByOrdinal) {
  LoadedKavrelin library;
  for (const ExportEntry& entry : kKavrelinExports) {
    SCOPED_TRACE(entry.name);
    const void* by_name = library.ByName(entry.name);
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(library.ByOrdinal(entry.ordinal), by_name);
  }
  // stdcall names are exported undecorated only.
  EXPECT_EQ(library.ByName("raporla@12"), nullptr);
  EXPECT_EQ(library.ByName("DllGetClassObject@12"), nullptr);
  EXPECT_EQ(library.ByName("Hazirla@0"), nullptr);
}

struct ToplaCase {
  int32_t a;
  int32_t b;
  int32_t sum;
};

TEST(KavrelinDll, ToplaTakesEaxAndEdxAndAnswersInEax) {
  constexpr ToplaCase kCases[] = {
      {2147483647, 1, -2147483647 - 1},
      {-5, 3, -2},
      {-2147483647 - 1, -1, 2147483647},
      {40000, 2, 40002},
  };
  LoadedKavrelin library;
  const void* topla = library.Require("Topla");
  for (const ToplaCase& topla_case : kCases) {
    SCOPED_TRACE(std::to_string(topla_case.a) + " + " + std::to_string(topla_case.b));
    ThunkResult result = CallWithLayout(topla, static_cast<uint32_t>(topla_case.a),
                                        static_cast<uint32_t>(topla_case.b), {});
    EXPECT_EQ(static_cast<int32_t>(result.eax), topla_case.sum);
    EXPECT_EQ(result.stack_delta, 0);
  }
}

TEST(KavrelinDll, DllGetClassObjectServesNoClassAndClearsTheObject) {
  constexpr GUID kAnyClass = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  constexpr GUID kNullClass = {};
  constexpr GUID kClassFactory = {0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  LoadedKavrelin library;
  const void* get_class_object = library.Require("DllGetClassObject");
  for (const GUID* class_id : {&kAnyClass, &kNullClass}) {
    void* object = reinterpret_cast<void*>(static_cast<uintptr_t>(kGarbage));
    ThunkResult result =
        CallWithLayout(get_class_object, kGarbage, kGarbage,
                       {Address(class_id), Address(&kClassFactory), Address(&object)});
    EXPECT_EQ(result.eax, kClassNotAvailable);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(result.stack_delta, 0) << "the callee removes its 12 bytes";
  }
}

TEST(KavrelinDll, TheOtherComEntryPointsAnswerSOk) {
  LoadedKavrelin library;
  for (const char* name : {"DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"}) {
    EXPECT_EQ(CallWithoutArguments(library, name), 0u) << name;
  }
}

TEST(KavrelinDll, KapatWithoutInstancesAnswersOne) {
  LoadedKavrelin library;
  EXPECT_EQ(CallWithoutArguments(library, "Kapat"), 1u);
  EXPECT_EQ(CallWithoutArguments(library, "Kapat"), 1u);
}

TEST(KavrelinDll, HazirlaPreparesAndKapatWithoutLogonFreesNothing) {
  LoadedKavrelin library;
  EXPECT_EQ(CallWithoutArguments(library, "Hazirla"), 1u);
  EXPECT_EQ(CallWithoutArguments(library, "Kapat"), 1u);
  EXPECT_EQ(CallWithoutArguments(library, "Kapat"), 1u);
}

// raporla removes its 12 bytes and answers 1 whatever happens; here the run
// cannot start (no instances, then no logon). The test runs with the scripted
// toolkit, so its message boxes do not wait for a person.
TEST(KavrelinDll, RaporlaIsStdcallAndAlwaysAnswersOne) {
  LoadedKavrelin library;
  const void* raporla = library.Require("raporla");
  const char kurumno[] = "1";
  for (int round = 0; round < 2; ++round) {
    ThunkResult result = CallWithLayout(raporla, kGarbage, kGarbage, {Address(kurumno), 1, 1});
    EXPECT_EQ(result.eax, 1u);
    EXPECT_EQ(result.stack_delta, 0) << "the callee removes its 12 bytes";
    EXPECT_EQ(CallWithoutArguments(library, "Hazirla"), 1u);
  }
}

// Connectrpr takes nothing from the stack, whether or not it logs on.
TEST(KavrelinDll, ConnectrprTakesNothingFromTheStack) {
  LoadedKavrelin library;
  EXPECT_LE(CallWithoutArguments(library, "Connectrpr"), 1u);
}

TEST(KavrelinDll, HazirlaTwiceReplacesThePair) {
  LoadedKavrelin library;
  EXPECT_EQ(CallWithoutArguments(library, "Hazirla"), 1u);
  EXPECT_EQ(CallWithoutArguments(library, "Hazirla"), 1u);
  EXPECT_EQ(CallWithoutArguments(library, "Kapat"), 1u);
}

}  // namespace
}  // namespace kavrelin::testing
