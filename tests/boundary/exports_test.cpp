// libkavrelin.so loaded with dlopen, as a host on Linux loads it: the
// dynamic symbol table holds the nine functions and nothing else, and the
// lifecycle of the two instances runs through the C functions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kavrelin::testing {
namespace {

using NoArguments = int32_t (*)();
using ToplaFunction = int32_t (*)(int32_t, int32_t);
using RaporlaFunction = int32_t (*)(const char*, int32_t, int32_t);
using GetClassObjectFunction = int32_t (*)(const void*, const void*, void**);

constexpr int32_t kClassNotAvailable = static_cast<int32_t>(0x80040111u);

// The library's defined symbols, as nm lists them: the dynamic ones, or all.
std::set<std::string> DefinedSymbols(const std::string& library, bool dynamic_only) {
  std::string command = std::string("nm ") + (dynamic_only ? "-D " : "") +
                        "--defined-only --format=posix '" + library + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run nm");
  std::set<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    if (!name.empty()) symbols.insert(name);
  }
  return symbols;
}

// The library, loaded once for the whole program and never closed, as a
// host keeps it: unloading frees nothing, so closing it would turn the pair
// that Hazirla left designated into a leak. RTLD_LOCAL keeps its symbols out
// of the global scope.
class Library {
 public:
  static const Library& Instance() {
    static const Library library;
    return library;
  }

  template <typename Function>
  Function Get(const char* name) const {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("no symbol ") + name);
    return reinterpret_cast<Function>(symbol);
  }
  int32_t Call(const char* name) const { return Get<NoArguments>(name)(); }

 private:
  // Message boxes go to the scripted toolkit, which shows nothing.
  Library() {
    setenv("KAVRELIN_TOOLKIT", "scripted", 1);
    handle_ = dlopen(KAVRELIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(dlerror());
  }
  void* handle_ = nullptr;
};

TEST(LibkavrelinSo, ExportsExactlyTheNineFunctions) {
  const std::set<std::string> expected_symbols = {"DllUnregisterServer",
                                                  "DllRegisterServer",
                                                  "DllCanUnloadNow",
                                                  "DllGetClassObject",
                                                  "Hazirla",
                                                  "Kapat",
                                                  "raporla",
                                                  "Connectrpr",
                                                  "Topla"};
  EXPECT_EQ(DefinedSymbols(KAVRELIN_LIBRARY_PATH, true), expected_symbols);
}

// Loading the library must run none of its code: no source file may have a
// static constructor (GCC names each one _GLOBAL__sub_I_<file>).
TEST(LibkavrelinSo, LoadingRunsNoStaticConstructorOfOurs) {
  std::vector<std::string> constructors;
  for (const std::string& symbol : DefinedSymbols(KAVRELIN_LIBRARY_PATH, false)) {
    if (symbol.rfind("_GLOBAL__sub_I_", 0) == 0) constructors.push_back(symbol);
  }
  EXPECT_TRUE(constructors.empty())
      << "static constructors: " << ::testing::PrintToString(constructors);
}

TEST(LibkavrelinSo, ToplaWrapsAroundModulo2To32) {
  struct Case {
    int32_t a, b, sum;
  };
  constexpr Case kCases[] = {{2147483647, 1, -2147483647 - 1}, {-5, 3, -2}, {0, 0, 0}};
  const Library& library = Library::Instance();
  auto topla = library.Get<ToplaFunction>("Topla");
  for (const Case& topla_case : kCases) {
    EXPECT_EQ(topla(topla_case.a, topla_case.b), topla_case.sum)
        << topla_case.a << "+" << topla_case.b;
  }
}

TEST(LibkavrelinSo, ComEntryPointsServeNothing) {
  const Library& library = Library::Instance();
  auto get_class_object = library.Get<GetClassObjectFunction>("DllGetClassObject");
  const unsigned char class_id[16] = {1, 2, 3};
  const unsigned char interface_id[16] = {};
  void* object = &object;  // anything but null
  EXPECT_EQ(get_class_object(class_id, interface_id, &object), kClassNotAvailable);
  EXPECT_EQ(object, nullptr);
  for (const char* name : {"DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"}) {
    EXPECT_EQ(library.Call(name), 0) << name;
  }
}

// The state table without a logon, from the freshly loaded library: the
// only test that changes the library's state. Connectrpr finds no server
// name (the registry file does not exist), so it leaves the pair prepared.
TEST(LibkavrelinSo, LifecycleWithoutLogon) {
  setenv("KAVRELIN_REGISTRY", "/nonexistent/kavrelin-registry.reg", 1);
  const Library& library = Library::Instance();
  auto raporla = library.Get<RaporlaFunction>("raporla");
  EXPECT_EQ(library.Call("Kapat"), 1) << "no instances yet";
  EXPECT_EQ(library.Call("Kapat"), 1);
  EXPECT_EQ(raporla("1", 1, 1), 1) << "no instances yet";
  EXPECT_EQ(library.Call("Hazirla"), 1);
  EXPECT_EQ(library.Call("Kapat"), 1) << "prepared, not logged on";
  EXPECT_EQ(library.Call("Hazirla"), 1) << "a second pair";
  EXPECT_EQ(library.Call("Connectrpr"), 0) << "a third pair, no server name";
  EXPECT_EQ(raporla("1", 1, 1), 1) << "not logged on";
  EXPECT_EQ(library.Call("Kapat"), 1);
#if defined(__SANITIZE_ADDRESS__)
  // The newest pair is still designated; the earlier ones, had Hazirla left
  // them alive, would be unreachable, which is what the leak checker finds.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace
}  // namespace kavrelin::testing
