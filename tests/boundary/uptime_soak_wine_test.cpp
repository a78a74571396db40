// A host that stays up all day, under Wine: the real Kavrelin.dll in this
// Win32 program, hundreds of Connectrpr / raporla / Kapat cycles with the
// headless toolkit (KAVRELIN_TOOLKIT=scripted, which keeps nothing), then
// as many runs in one session, and the working set after a warm-up compared
// with the working set at the end of each.
// The ODBC path alone (a raw connect, query and disconnect loop through
// Wine's odbc32 over the same data source) is measured first, in the same
// process, as the baseline: the library may add no more than kFlatBytes to
// what the driver grows by itself, and the runs of one session no more than
// kFlatBytes at all.
//
// KAVRELIN_SOAK_CYCLES sets the number of cycles (default kDefaultCycles).
#include <gtest/gtest.h>
#include <windows.h>
// psapi.h needs the types of windows.h first.
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/host_store.h"
#include "tests/support/local_path.h"
#include "tests/support/report_test_template.h"
#include "tests/support/sqlite_store.h"
#include "tests/wine/kavrelin_dll.h"

namespace kavrelin::testing {
namespace {

constexpr int kDefaultCycles = 300;
// The driver alone: connect, this query, disconnect.
constexpr const char* kBaselineQuery = "SELECT * FROM rb_item";
constexpr int kWarmUpCycles = 30;
constexpr long long kFlatBytes = 2LL * 1024 * 1024;

int Cycles() {
  const char* text = std::getenv("KAVRELIN_SOAK_CYCLES");
  const int cycles = text != nullptr ? std::atoi(text) : 0;
  return cycles > kWarmUpCycles ? cycles : kDefaultCycles;
}

long long WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return static_cast<long long>(counters.WorkingSetSize);
}

TEST(WineUptimeSoak, CyclesAndRunsOfOneSessionKeepTheWorkingSetFlat) {
  HostStore store("wine-soak");
  store.SetTemplate(test::kAddressesAndFieldsTemplate);
  const std::string dsn = store.DataSourceName();
  const int cycles = Cycles();

  for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) DriverCycle(dsn, kBaselineQuery);
  const long long driver_start = WorkingSet();
  for (int cycle = 0; cycle < cycles; ++cycle) DriverCycle(dsn, kBaselineQuery);
  const long long driver = WorkingSet() - driver_start;

  // Each cycle's report is written over the last one, as proof that the
  // runs print; read by the library's toolkit when it is first needed.
  const std::filesystem::path preview = LocalPath(store.Folder() + "/soak-preview.txt");
  ASSERT_EQ(_wputenv_s(L"KAVRELIN_PREVIEW_OUT", preview.wstring().c_str()), 0);
  LoadedKavrelin library;
  const HostExports exports(library);
  const auto connect = exports.connect;
  const auto run = exports.run;
  const auto close = exports.close;
  int logons = 0;
  const auto library_cycle = [&] {
    logons += connect();
    run("1001", 1, 1);
    close();
  };
  for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) library_cycle();
  const long long library_start = WorkingSet();
  for (int cycle = 0; cycle < cycles; ++cycle) library_cycle();
  const long long growth = WorkingSet() - library_start;

  // One logon, then a day of reports in the same session.
  ASSERT_EQ(connect(), 1);
  for (int one = 0; one < kWarmUpCycles; ++one) run("1001", 1, 1);
  const long long session_start = WorkingSet();
  for (int one = 0; one < cycles; ++one) run("1001", 1, 1);
  const long long session = WorkingSet() - session_start;
  EXPECT_EQ(close(), 1);

  std::printf("driver  over %d cycles: working set %+lld KB\n", cycles, driver / 1024);
  std::printf("library over %d cycles: working set %+lld KB (from %lld KB)\n", cycles,
              growth / 1024, library_start / 1024);
  std::printf("session over %d runs:   working set %+lld KB\n", cycles, session / 1024);
  std::fflush(stdout);
  EXPECT_LE(session, kFlatBytes);
  EXPECT_EQ(logons, cycles + kWarmUpCycles);
  std::ostringstream printed;
  printed << std::ifstream(preview).rdbuf();
  EXPECT_NE(printed.str().find("Karadeniz Tekstil"), std::string::npos) << printed.str();
  EXPECT_LE(growth, (driver > 0 ? driver : 0) + kFlatBytes);
}

}  // namespace
}  // namespace kavrelin::testing
