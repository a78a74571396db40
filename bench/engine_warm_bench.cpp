// In process, through the library's own lifecycle (Connectrpr, raporla,
// Kapat) with the scripted toolkit that KAVRELIN_TOOLKIT=scripted gives a
// host, over a store set up by engine_render_bench.py (its environment):
//   - one warm report (the demo member sheet, written as a PDF) against the
//     time of its own queries: the text of every dataset the run left open,
//     as the store guard gives it to the driver, run on the session's
//     connection with the same variables bound and read to its last row and
//     column, without any check the layer adds (the checks are the
//     report's cost, not the baseline's). Goal <= 3. The same datasets
//     reopened through the library are printed beside it. The PDF is
//     written to a folder in memory (see OutputFolder).
//   - resident memory and heap in use after 100 and after 1,000 reports in
//     one process. Goal: flat (no growth per report).
// usage: engine_warm_bench FIRST_MEMBER COUNT; exit status 1 when a goal is
// missed.
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/lifecycle.h"
#include "dmmaindll/dm_dllrapor.h"
#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/odbc_statement.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/sqlite_literals.h"
#include "platform/oracle/store_guard.h"
#include "platform/oracle/variable_list.h"
#include "platform/render/document_writer.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"

namespace {

using namespace kavrelin;
using Clock = std::chrono::steady_clock;

constexpr int kSqlId = 1;
constexpr int kItemId = 1;
constexpr int kWarmUp = 20;
constexpr int kQueryRounds = 5;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The datasets of the data module that a report run reads.
std::vector<oracle::OracleDataSet*> RunDatasets(Tdm_DLLRapor& module) {
  std::vector<oracle::OracleDataSet*> open;
  for (oracle::OracleDataSet* dataset :
       {&module.DsRapor, &module.Oraitem1, &module.OraFolder, &module.ora_label, &module.Ora_SQL,
        &module.template_, &module.Ora_Parametreler, &module.ora_yetkililer, &module.ora_ortaklar,
        &module.ora_adresler, &module.ora_telefonlar, &module.ora_tanimlar,
        &module.Ora_KurumTanimlar})
    if (dataset->Active()) open.push_back(dataset);
  return open;
}

// Each query of the last run again on the driver alone: the text the guard
// gives the driver with the variables written in as literals (as the layer
// sends them to SQLite, whose driver reads a whole result at execute once a
// parameter is bound), every value of every row read as the driver's text.
double DriverSeconds(const std::vector<oracle::OracleDataSet*>& datasets) {
  std::vector<std::string> queries;
  for (oracle::OracleDataSet* dataset : datasets) {
    const oracle::PositionalStatement adapted =
        oracle::AdaptStatement(dataset->SQL().Text(), dataset->Session().SessionDialect());
    oracle::VariableList variables;
    for (int position = 0; position < dataset->VariableCount(); ++position) {
      const std::string name = dataset->VariableName(position);
      variables.Declare(name, oracle::VariableType::String);
      if (const std::optional<std::string> text = dataset->VariableText(position))
        variables.Set(name, *text);
    }
    const std::optional<std::string> text =
        adapted.markers.empty() ? adapted.sql
                                : oracle::SqliteTextWithLiterals(adapted, variables, true);
    if (text) queries.push_back(*text);
  }
  if (datasets.empty()) return 0;
  oracle::OdbcConnection& connection = datasets.front()->Session().Connection();
  const Clock::time_point start = Clock::now();
  std::string_view value;
  for (const std::string& sql : queries) {
    oracle::OdbcStatement statement(connection);
    statement.Prepare(sql);
    statement.Execute();
    const int columns = statement.ColumnCount();
    while (columns > 0 && statement.Fetch()) {
      for (int column = 1; column <= columns; ++column) statement.GetUtf8View(column, value);
    }
  }
  return Seconds(start);
}

// Each query of the last run again through the library, read to its last row.
double QuerySeconds(const std::vector<oracle::OracleDataSet*>& datasets) {
  const Clock::time_point start = Clock::now();
  for (oracle::OracleDataSet* dataset : datasets) {
    dataset->Close();
    dataset->Open();
    for (dataset->First(); !dataset->Eof(); dataset->Next()) {
    }
  }
  return Seconds(start);
}

// The PDF goes to a folder in memory where there is one: it is still
// written whole and renamed into place, but its flush to a disk (from 16 us
// to 0.7 ms on the shared machine, with the other builds' writes) is the
// machine's cost, not the report's.
std::string OutputFolder() {
  struct stat folder {};
  if (stat("/dev/shm", &folder) == 0 && S_ISDIR(folder.st_mode)) return "/dev/shm";
  return "/tmp";
}

void Report(const std::string& member) {
  RaporlaOnCheckedInstances(member.c_str(), kSqlId, kItemId);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: engine_warm_bench FIRST_MEMBER COUNT\n");
    return 2;
  }
  const long first = std::atol(argv[1]);
  const long count = std::atol(argv[2]);
  const std::string out =
      OutputFolder() + "/kavrelin-warm-bench-" + std::to_string(getpid()) + ".pdf";
  setenv("KAVRELIN_TOOLKIT", "scripted", 1);
  setenv("KAVRELIN_PREVIEW_OUT", out.c_str(), 1);
  if (Connectrpr() != 1) {
    std::fprintf(stderr, "the logon failed\n");
    return 2;
  }
  const auto member = [&](long index) { return std::to_string(first + index % count); };
  for (int index = 0; index < kWarmUp; ++index) Report(member(index));

  // Warm report time against its own queries, member by member.
  double report_seconds = 0, query_seconds = 0, library_seconds = 0;
  int queries = 0;
  for (int index = 0; index < kQueryRounds * 10; ++index) {
    const Clock::time_point start = Clock::now();
    Report(member(index));
    report_seconds += Seconds(start);
    const std::vector<oracle::OracleDataSet*> datasets = RunDatasets(*dm_DLLRapor());
    queries = static_cast<int>(datasets.size());
    query_seconds += DriverSeconds(datasets);
    library_seconds += QuerySeconds(datasets);
    dm_DLLRapor()->euOracleSession.EndRun();
  }
  const double ratio = report_seconds / query_seconds;
  constexpr double kRounds = kQueryRounds * 10;
  std::printf(
      "warm report %.2f ms, its %d queries on the driver alone %.2f ms (through the library "
      "%.2f ms), ratio %.2f (goal <= 3) %s\n",
      report_seconds * 1000 / kRounds, queries, query_seconds * 1000 / kRounds,
      library_seconds * 1000 / kRounds, ratio, ratio <= 3 ? "ok" : "MISSED");

  // Memory over count reports.
  long resident_100 = 0;
  std::size_t heap_100 = 0;
  for (long index = 0; index < count; ++index) {
    Report(member(index));
    if (index + 1 == 100) {
      malloc_trim(0);
      resident_100 = ResidentKilobytes();
      heap_100 = mallinfo2().uordblks;
    }
  }
  malloc_trim(0);
  const long resident_end = ResidentKilobytes();
  const std::size_t heap_end = mallinfo2().uordblks;
  const double heap_growth = (static_cast<double>(heap_end) - static_cast<double>(heap_100)) /
                             1024.0 / static_cast<double>(count - 100);
  std::printf(
      "library, scripted toolkit: resident %ld KiB after 100 reports, %ld KiB after %ld; "
      "heap %.1f KiB per report after the first 100 (goal <= 1) %s\n",
      resident_100, resident_end, count, heap_growth, heap_growth <= 1 ? "ok" : "MISSED");
  Kapat();
  std::remove(out.c_str());
  return ratio <= 3 && heap_growth <= 1 ? 0 : 1;
}
