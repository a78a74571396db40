// A host that stays up for days: thousands of Connectrpr / raporla / Kapat
// cycles in one process, then thousands of runs in one session, with the open descriptors, the heap
// in use and the resident size measured after a warm-up and again at the end. The same is measured
// first for the ODBC driver alone (a raw connect, query and disconnect loop over the same data
// source), and the library may grow no more than the driver does (the runs of one session, not at
// all). In the sanitizer build LeakSanitizer checks at exit that nothing was lost outright, and the
// heap is the sanitizer's own count (its quarantine would make the resident size meaningless).
//
// KAVRELIN_SOAK_CYCLES sets the number of cycles (default kDefaultCycles).
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "boundary/lifecycle.h"
#include "platform/ui/toolkit.h"
#include "tests/support/host_store.h"
#include "tests/support/report_test_template.h"
#include "tests/support/sqlite_store.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes allocated and not yet freed
// (declared here: GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kavrelin {
namespace {

constexpr int kDefaultCycles = 2000;
// The driver alone: connect, this query, disconnect.
constexpr const char* kBaselineQuery = "SELECT * FROM rb_item";
constexpr int kWarmUpCycles = 100;
// What "flat" allows beyond the driver's own growth: allocator slack and
// page granularity, far below what one leaked report per cycle would add.
constexpr long kHeapSlackBytes = 256 * 1024;
constexpr long kResidentSlackBytes = 2 * 1024 * 1024;

int Cycles() {
  const char* text = std::getenv("KAVRELIN_SOAK_CYCLES");
  const int cycles = text != nullptr ? std::atoi(text) : 0;
  return cycles > kWarmUpCycles ? cycles : kDefaultCycles;
}

struct Usage {
  long descriptors = 0;
  long heap_bytes = 0;
  long resident_bytes = 0;
};

Usage Measure() {
  Usage usage;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++usage.descriptors;
#if defined(__SANITIZE_ADDRESS__)
  usage.heap_bytes = static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  usage.heap_bytes = static_cast<long>(info.uordblks + info.hblkhd);
#endif
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  usage.resident_bytes = resident * sysconf(_SC_PAGESIZE);
  return usage;
}

Usage Growth(const Usage& before, const Usage& after) {
  return {after.descriptors - before.descriptors, after.heap_bytes - before.heap_bytes,
          after.resident_bytes - before.resident_bytes};
}

// The host's screen, keeping nothing: every form closed at once, previews
// and messages counted.
class CountingToolkit final : public ui::Toolkit {
 public:
  ui::ModalResult ShowModal(ui::Form& form) override {
    form.CloseBox();
    return form.Result;
  }
  void ShowMessage(const std::string&) override { ++messages; }
  void ShowPreview(const render::Document& document, const ui::PreviewOptions&) override {
    ++previews;
    pages += static_cast<long>(document.pages.size());
  }
  long messages = 0;
  long previews = 0;
  long pages = 0;
};

void Print(const char* what, const Usage& growth, int cycles) {
  std::printf("%-8s over %d: descriptors %+ld, heap %+ld KB, resident %+ld KB\n", what, cycles,
              growth.descriptors, growth.heap_bytes / 1024, growth.resident_bytes / 1024);
  std::fflush(stdout);
}

TEST(UptimeSoak, CyclesAndRunsOfOneSessionStayFlatBeyondTheDriver) {
  testing::HostStore store("uptime-soak");
  store.SetTemplate(test::kAddressesAndFieldsTemplate);
  const std::string dsn = store.DataSourceName();
  auto owned = std::make_unique<CountingToolkit>();
  CountingToolkit& toolkit = *owned;
  ui::InstallToolkit(std::move(owned));
  const int cycles = Cycles();

  for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) testing::DriverCycle(dsn, kBaselineQuery);
  const Usage driver_start = Measure();
  for (int cycle = 0; cycle < cycles; ++cycle) testing::DriverCycle(dsn, kBaselineQuery);
  const Usage driver = Growth(driver_start, Measure());
  Print("driver", driver, cycles);

  int logons = 0;
  const auto library_cycle = [&] {
    logons += Connectrpr();
    RaporlaOnCheckedInstances("1001", 1, 1);
    Kapat();
  };
  for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) library_cycle();
  const Usage library_start = Measure();
  for (int cycle = 0; cycle < cycles; ++cycle) library_cycle();
  const Usage library = Growth(library_start, Measure());
  Print("library", library, cycles);

  const int total = cycles + kWarmUpCycles;
  EXPECT_EQ(logons, total);
  EXPECT_EQ(toolkit.previews, total) << "every cycle shows its report";
  EXPECT_EQ(toolkit.messages, 0);
  EXPECT_LE(library.descriptors, std::max(driver.descriptors, 0L));
  EXPECT_LE(library.heap_bytes, std::max(driver.heap_bytes, 0L) + kHeapSlackBytes);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LE(library.resident_bytes, std::max(driver.resident_bytes, 0L) + kResidentSlackBytes);
#endif

  // The other way a host stays up: one logon in the morning and reports all
  // day. Nothing but the driver's statements is behind these runs.
  ASSERT_EQ(Connectrpr(), 1);
  for (int run = 0; run < kWarmUpCycles; ++run) RaporlaOnCheckedInstances("1001", 1, 1);
  const Usage session_start = Measure();
  for (int run = 0; run < cycles; ++run) RaporlaOnCheckedInstances("1001", 1, 1);
  const Usage session = Growth(session_start, Measure());
  Print("session", session, cycles);
  EXPECT_EQ(Kapat(), 1);
  EXPECT_EQ(toolkit.previews, 2 * total);
  EXPECT_LE(session.descriptors, 0);
  EXPECT_LE(session.heap_bytes, kHeapSlackBytes);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LE(session.resident_bytes, kResidentSlackBytes);
#endif
  ui::InstallToolkit(nullptr);
}

}  // namespace
}  // namespace kavrelin
