// Fetch speed and memory of OracleDataSet against a raw ODBC fetch loop over
// the same SQLite store, measured in the same run:
//   - 100,000 rows x 10 columns: OracleDataSet (fetch all) / raw loop <= 1.5;
//   - on demand, open + first row: 1,000,000 rows / 1,000 rows <= 2, and the
//     heap after the open does not grow with the table;
//   - the peak memory of a full fetch <= 2 x the raw data size.
// The figures and ratios are printed at the end; the exit status is 1 when a
// ratio is over its limit.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/odbc_locale.h"
#include "platform/oracle/odbc_statement.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_session.h"

#ifndef KAVRELIN_BENCH_DIR
#error "KAVRELIN_BENCH_DIR names the folder for the benchmark store"
#endif

namespace kavrelin::oracle {
namespace {

constexpr int kFetchRows = 100000;
constexpr int kLargeRows = 1000000;
constexpr int kSmallRows = 1000;
const char* const kFetchQuery = "select * from fetch100k";
const std::string kFolder = std::string(KAVRELIN_BENCH_DIR) + "/oracle-store";

void CheckSqlite(int result, sqlite3* db) {
  if (result != SQLITE_OK && result != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(2);
  }
}

// Ten columns: an id, four numbers and five texts, some with Turkish letters.
void CreateTable(sqlite3* db, const char* name, int rows) {
  std::string create =
      std::string("create table ") + name +
      " (id NUMBER(10), n1 NUMBER, n2 NUMBER, n3 NUMBER(10), n4 NUMBER,"
      " t1 VARCHAR2(40), t2 VARCHAR2(40), t3 VARCHAR2(40), t4 VARCHAR2(40), t5 VARCHAR2(40))";
  CheckSqlite(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), db);
  CheckSqlite(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* insert = nullptr;
  std::string sql = std::string("insert into ") + name + " values (?,?,?,?,?,?,?,?,?,?)";
  CheckSqlite(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr), db);
  for (int row = 0; row < rows; ++row) {
    sqlite3_bind_int(insert, 1, row);
    sqlite3_bind_double(insert, 2, row * 0.25);
    sqlite3_bind_int(insert, 3, row % 977);
    sqlite3_bind_int(insert, 4, row * 3);
    sqlite3_bind_double(insert, 5, 1.5e3 + row);
    std::string texts[] = {"Üye kurum " + std::to_string(row),
                           "İstanbul Şubesi " + std::to_string(row % 81),
                           "Adres satırı " + std::to_string(row), "Ağrı Çorum Ödemiş",
                           "kisi" + std::to_string(row) + "@ornek.org.tr"};
    for (int column = 0; column < 5; ++column) {
      sqlite3_bind_text(insert, 6 + column, texts[column].c_str(), -1, SQLITE_TRANSIENT);
    }
    CheckSqlite(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  CheckSqlite(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
}

std::string PrepareStore() {
  const std::string file = kFolder + "/rapor.db";
  if (!std::filesystem::exists(file)) {
    std::filesystem::create_directories(kFolder);
    sqlite3* db = nullptr;
    CheckSqlite(sqlite3_open((file + ".new").c_str(), &db), db);
    CreateTable(db, "fetch100k", kFetchRows);
    CreateTable(db, "large1m", kLargeRows);
    CreateTable(db, "small1k", kSmallRows);
    sqlite3_close(db);
    std::filesystem::rename(file + ".new", file);
  }
  std::ofstream(kFolder + "/odbcinst.ini")
      << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
  std::ofstream(kFolder + "/odbc.ini")
      << "[kv_bench]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase=" << file
      << "\nStepAPI=1\nNoCreat=1\n";
  setenv("ODBCSYSINI", kFolder.c_str(), 1);
  setenv("ODBCINI", (kFolder + "/odbc.ini").c_str(), 1);
  return "kv_bench";
}

OracleSession& Session() {
  static OracleSession* session = [] {
    auto* created = new OracleSession();
    created->SetLogonDatabase(PrepareStore());
    created->LogOn();
    return created;
  }();
  return *session;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  }
  return 0;
}

// The raw loop: every value read as UTF-16 text through SQLGetData, as the
// driver gives it, without keeping it.
size_t RawFetch(const std::string& sql) {
  OdbcStatement statement(Session().Connection());
  statement.Prepare(sql);
  statement.Execute();
  const int columns = statement.ColumnCount();
  size_t bytes = 0;
  std::string value;
  while (statement.Fetch()) {
    for (int column = 1; column <= columns; ++column) {
      if (statement.GetText(column, value)) bytes += value.size();
    }
  }
  return bytes;
}

std::map<std::string, double> g_seconds;
size_t g_raw_bytes = 0;

void BM_RawOdbcFetch(benchmark::State& state) {
  UnicodeConversionScope conversion;
  for (auto _ : state) g_raw_bytes = RawFetch(kFetchQuery);
  state.counters["rows"] = kFetchRows;
}

void BM_OracleDataSetFetchAll(benchmark::State& state) {
  OracleDataSet dataset(Session(), "bench");
  dataset.SQL().Add(kFetchQuery);
  for (auto _ : state) {
    dataset.Open();
    benchmark::DoNotOptimize(dataset.RecordCount());
    dataset.Close();
  }
}

void OnDemandFirstRow(benchmark::State& state, const char* table) {
  OracleDataSet dataset(Session(), "bench");
  dataset.SetQueryAllRecords(false);
  dataset.SQL().Add(std::string("select * from ") + table);
  size_t heap_growth = 0;
  for (auto _ : state) {
    size_t before = HeapInUse();
    dataset.Open();
    benchmark::DoNotOptimize(dataset.FieldByName("T1").AsString());
    heap_growth = HeapInUse() - before;
    dataset.Close();
  }
  state.counters["heap_bytes_after_open"] = static_cast<double>(heap_growth);
}

void BM_OnDemandFirstRow1M(benchmark::State& state) { OnDemandFirstRow(state, "large1m"); }
void BM_OnDemandFirstRow1K(benchmark::State& state) { OnDemandFirstRow(state, "small1k"); }

BENCHMARK(BM_RawOdbcFetch)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OracleDataSetFetchAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OnDemandFirstRow1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnDemandFirstRow1K)->Unit(benchmark::kMicrosecond);

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      g_seconds[name] = run.GetAdjustedRealTime();
      for (const auto& [counter_name, counter] : run.counters)
        counters_[name + "/" + counter_name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Counter(const std::string& key) const {
    auto found = counters_.find(key);
    return found == counters_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> counters_;
};

// Peak resident memory of one full fetch, from a reset high-water mark.
long FullFetchPeakKilobytes() {
  OracleDataSet dataset(Session(), "peak");
  dataset.SQL().Add(kFetchQuery);
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  long before = StatusKilobytes("VmRSS:");
  dataset.Open();
  long peak = StatusKilobytes("VmHWM:");
  return peak - before;
}

bool Check(const char* what, double value, double limit) {
  std::printf("%-58s %8.3f (limit %.1f) %s\n", what, value, limit, value <= limit ? "ok" : "OVER");
  return value <= limit;
}

}  // namespace
}  // namespace kavrelin::oracle

int main(int argc, char** argv) {
  using namespace kavrelin::oracle;
  benchmark::Initialize(&argc, argv);
  Session();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool ok = true;
  if (g_seconds.count("BM_RawOdbcFetch") && g_seconds.count("BM_OracleDataSetFetchAll")) {
    ok &= Check("100k x 10 fetch: OracleDataSet / raw ODBC loop",
                g_seconds["BM_OracleDataSetFetchAll"] / g_seconds["BM_RawOdbcFetch"], 1.5);
  }
  if (g_seconds.count("BM_OnDemandFirstRow1M") && g_seconds.count("BM_OnDemandFirstRow1K")) {
    ok &= Check("on demand open + first row: 1,000,000 / 1,000 rows",
                g_seconds["BM_OnDemandFirstRow1M"] / g_seconds["BM_OnDemandFirstRow1K"], 2.0);
    double large = reporter.Counter("BM_OnDemandFirstRow1M/heap_bytes_after_open");
    double small = reporter.Counter("BM_OnDemandFirstRow1K/heap_bytes_after_open");
    std::printf("on demand heap after open: 1M rows %.0f bytes, 1k rows %.0f bytes\n", large,
                small);
    ok &= Check("on demand heap after open: 1M / 1k rows", small > 0 ? large / small : large, 2.0);
  }
  if (g_raw_bytes == 0) {
    UnicodeConversionScope conversion;
    g_raw_bytes = RawFetch(kFetchQuery);
  }
  long peak = FullFetchPeakKilobytes();
  std::printf("full fetch: raw data %zu bytes, peak resident growth %ld KiB\n", g_raw_bytes, peak);
  ok &= Check("full fetch peak memory / raw data size",
              static_cast<double>(peak) * 1024.0 / static_cast<double>(g_raw_bytes), 2.0);
  return ok ? 0 : 1;
}
