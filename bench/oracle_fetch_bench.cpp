// Streaming and memory of OracleDataSet over a SQLite store (StepAPI=1),
// each against a baseline measured in the same run:
//   - on demand, open + first row, 1,000,000 rows / 1,000 rows <= 2, for a
//     query without variables and for one with the member bound
//     (:KURUMNO), and the heap after the open does not grow with the table;
//     the bound query on the reference path (values bound as parameters,
//     which makes the driver read the whole result) is shown beside it;
//   - reading an 8 MiB CLOB / a 1 MiB one <= 10 (linear, not quadratic),
//     medians of interleaved rounds;
//   - the peak memory of a full fetch <= 2 x the raw data size.
// Fetch speed against a raw C loop is oracle_raw_fetch_bench. The figures
// and ratios are printed at the end; the exit status is 1 when a ratio is
// over its limit.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/interleaved_rounds.h"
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
// The store stays in this folder between runs, and PrepareStore builds it only when rapor.db is
// absent. A change to the tables or texts below therefore shows only once the old file is gone or
// this folder name is changed.
const std::string kFolder = std::string(KAVRELIN_BENCH_DIR) + "/oracle-store-2";

// Takes SQLITE_DONE as success too, so that the same check serves sqlite3_step of an insert as
// well as exec and prepare. A failure ends the process with status 2, which keeps it apart from
// status 1 for a ratio over its limit.
void CheckSqlite(int result, sqlite3* db) {
  if (result != SQLITE_OK && result != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(2);
  }
}

// Ten columns: an id, four numbers and five texts, some with Turkish letters.
void CreateTable(sqlite3* db, const char* name, int rows) {
  // SQLite accepts Oracle's type names as they stand and derives only an affinity from them:
  // numeric for NUMBER, text for a name that contains CHAR or CLOB.
  std::string create =
      std::string("create table ") + name +
      " (id NUMBER(10), n1 NUMBER, n2 NUMBER, n3 NUMBER(10), n4 NUMBER,"
      " t1 VARCHAR2(40), t2 VARCHAR2(40), t3 VARCHAR2(40), t4 VARCHAR2(40), t5 VARCHAR2(40))";
  CheckSqlite(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), db);
  // One transaction holds all the inserts. Without it SQLite would commit each row by itself,
  // which would make the table of a million rows very slow to build.
  CheckSqlite(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* insert = nullptr;
  std::string sql = std::string("insert into ") + name + " values (?,?,?,?,?,?,?,?,?,?)";
  CheckSqlite(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr), db);
  for (int row = 0; row < rows; ++row) {
    // Ids start at 0, which the bound query relies on to match the whole table. Row 1000, for
    // example, gets id 1000, n1 250.0, n2 23 (1000 % 977), n3 3000 and n4 2500.0.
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
      // Parameters 6 to 10 are the texts. SQLITE_TRANSIENT makes SQLite copy each one, since the
      // strings die at the end of this pass while the statement lives on.
      sqlite3_bind_text(insert, 6 + column, texts[column].c_str(), -1, SQLITE_TRANSIENT);
    }
    CheckSqlite(sqlite3_step(insert), db);
    // A statement must be reset before it is stepped again. The reset keeps the old bindings, but
    // the next row overwrites all ten.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  CheckSqlite(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db);
}

constexpr size_t kMebibyte = size_t{1} << 20;

// Two template-sized texts of Turkish lines, 1 MiB and 8 MiB.
void CreateClobs(sqlite3* db) {
  CheckSqlite(sqlite3_exec(db, "create table sablon (id NUMBER(10), metin CLOB)", nullptr, nullptr,
                           nullptr),
              db);
  sqlite3_stmt* insert = nullptr;
  CheckSqlite(sqlite3_prepare_v2(db, "insert into sablon values (?, ?)", -1, &insert, nullptr), db);
  for (int mebibytes : {1, 8}) {
    std::string text;
    // Whole lines are added until the size in UTF-8 bytes is reached, so a text may run over by
    // less than one line. ReadClob therefore tests for at least this size, not for equality.
    for (int line = 0; text.size() < static_cast<size_t>(mebibytes) * kMebibyte; ++line)
      text += "Şablon satırı " + std::to_string(line) + ": ğüşıöç İĞÜŞÖÇ\n";
    // The id is the size in MiB, 1 or 8, and the CLOB readers select their row by it.
    sqlite3_bind_int(insert, 1, mebibytes);
    sqlite3_bind_text(insert, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    CheckSqlite(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
}

std::string PrepareStore() {
  const std::string file = kFolder + "/rapor.db";
  if (!std::filesystem::exists(file)) {
    std::filesystem::create_directories(kFolder);
    sqlite3* db = nullptr;
    // The tables are built under another name and renamed only after the close, so a run stopped
    // midway leaves no rapor.db that the check above would take for a complete store.
    CheckSqlite(sqlite3_open((file + ".new").c_str(), &db), db);
    CreateTable(db, "fetch100k", kFetchRows);
    CreateTable(db, "large1m", kLargeRows);
    CreateTable(db, "small1k", kSmallRows);
    CreateClobs(db);
    sqlite3_close(db);
    std::filesystem::rename(file + ".new", file);
  }
  // Both ini files are written anew on each run, even when the store is kept, so that they name
  // the current paths. Each stream is a temporary that closes at the end of its statement, so the
  // files are complete before the driver manager looks for them.
  std::ofstream(kFolder + "/odbcinst.ini")
      << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
  std::ofstream(kFolder + "/odbc.ini")
      << "[kv_bench]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase=" << file
      << "\nStepAPI=1\nNoCreat=1\n";
  // The ODBC driver manager finds its files through these two variables: a folder for odbcinst.ini
  // and a full path for odbc.ini. They have to be set before the first connection, which is why
  // Session logs on only with the name returned here.
  setenv("ODBCSYSINI", kFolder.c_str(), 1);
  setenv("ODBCINI", (kFolder + "/odbc.ini").c_str(), 1);
  return "kv_bench";
}

// The first call prepares the store and logs on; later calls return the same session. It is never
// deleted, so no logoff runs among the static destructors at exit.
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

// The key must include the colon. For a line "VmRSS:   5120 kB" the number parser skips the blanks
// and stops before the unit, giving 5120; with no such line the result is 0.
long StatusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  }
  return 0;
}

// Median real time per iteration by benchmark name, without the round suffix. The values are in
// each run's own unit, which is microseconds for every benchmark here. RecordingReporter fills the
// map and main reads it.
std::map<std::string, double> g_seconds;

void OnDemandFirstRow(benchmark::State& state, const char* table, bool bound, bool reference) {
  OracleDataSet dataset(Session(), "bench");
  dataset.SetQueryAllRecords(false);
  dataset.SetReferenceFetch(reference);
  if (bound) {
    // With the variable at 0 this condition holds for every row, so the bound query returns the
    // same rows as the literal one and the two can be compared directly.
    dataset.SQL().Add(std::string("select * from ") + table + " where id >= :KURUMNO");
    dataset.DeclareVariable("KURUMNO", VariableType::Integer);
    dataset.SetVariable("KURUMNO", 0);
  } else {
    dataset.SQL().Add(std::string("select * from ") + table);
  }
  size_t heap_growth = 0;
  for (auto _ : state) {
    // The growth is taken while the dataset is still open with its first row read; after Close it
    // would no longer show what an open dataset holds. The counter keeps the figure of the last
    // iteration.
    size_t before = HeapInUse();
    dataset.Open();
    benchmark::DoNotOptimize(dataset.FieldByName("T1").AsString());
    heap_growth = HeapInUse() - before;
    dataset.Close();
  }
  state.counters["heap_bytes_after_open"] = static_cast<double>(heap_growth);
}

void BM_OnDemandFirstRow1M(benchmark::State& state) {
  OnDemandFirstRow(state, "large1m", false, false);
}
void BM_OnDemandFirstRow1K(benchmark::State& state) {
  OnDemandFirstRow(state, "small1k", false, false);
}
void BM_BoundFirstRow1M(benchmark::State& state) {
  OnDemandFirstRow(state, "large1m", true, false);
}
void BM_BoundFirstRow1K(benchmark::State& state) {
  OnDemandFirstRow(state, "small1k", true, false);
}
void BM_BoundFirstRow1MReference(benchmark::State& state) {
  OnDemandFirstRow(state, "large1m", true, true);
}

void ReadClob(benchmark::State& state, int mebibytes, bool reference) {
  OracleDataSet dataset(Session(), "sablon");
  dataset.SetReferenceFetch(reference);
  dataset.SQL().Add("select metin from sablon where id = " + std::to_string(mebibytes));
  for (auto _ : state) {
    dataset.Open();
    if (dataset.FieldByName("METIN").AsString().size() < static_cast<size_t>(mebibytes) * kMebibyte)
      state.SkipWithError("short CLOB");
    dataset.Close();
  }
}

// The driver's own cost: the value read with two SQLGetData calls (its
// length, then all of it) into a buffer of that size, kept nowhere. SQLite
// keeps about 8 MiB of pages in its cache, so a text of 8 MiB is read from
// the file system again each time, and one of 1 MiB is not.
void ReadClobRaw(benchmark::State& state, int mebibytes) {
  UnicodeConversionScope conversion;
  for (auto _ : state) {
    OdbcStatement statement(Session().Connection());
    statement.Prepare("select metin from sablon where id = " + std::to_string(mebibytes));
    statement.Execute();
    if (!statement.Fetch()) state.SkipWithError("no CLOB");
    // One byte has room only for the terminating zero, so the first call delivers no text but
    // reports the full length, and the second call still starts at the beginning.
    char probe[1];
    SQLLEN length = 0;
    SQLGetData(statement.Handle(), 1, SQL_C_CHAR, probe, sizeof(probe), &length);
    // Left uninitialised on purpose: clearing up to 8 MiB first would add to the time measured as
    // the driver's own.
    auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(length) + 1);
    SQLLEN rest = 0;
    SQLGetData(statement.Handle(), 1, SQL_C_CHAR, buffer.get(), length + 1, &rest);
    benchmark::DoNotOptimize(buffer.get());
  }
}

void BM_ClobRaw1MiB(benchmark::State& state) { ReadClobRaw(state, 1); }
void BM_ClobRaw8MiB(benchmark::State& state) { ReadClobRaw(state, 8); }
void BM_Clob1MiB(benchmark::State& state) { ReadClob(state, 1, false); }
void BM_Clob8MiB(benchmark::State& state) { ReadClob(state, 8, false); }
void BM_Clob1MiBReference(benchmark::State& state) { ReadClob(state, 1, true); }
void BM_Clob8MiBReference(benchmark::State& state) { ReadClob(state, 8, true); }

BENCHMARK(BM_OnDemandFirstRow1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnDemandFirstRow1K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoundFirstRow1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoundFirstRow1K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoundFirstRow1MReference)->Unit(benchmark::kMicrosecond);
// The CLOB reads in interleaved rounds (medians), so that the machine's
// load weighs on both sizes alike.
constexpr int kClobRounds = 7;
// Six benchmarks in seven rounds make 42 runs. The odd number of rounds gives a true middle value:
// the fourth of the seven sorted times.
void RegisterClobRounds() {
  bench::RegisterInterleavedRounds({{"BM_ClobRaw1MiB", BM_ClobRaw1MiB},
                                    {"BM_ClobRaw8MiB", BM_ClobRaw8MiB},
                                    {"BM_Clob1MiB", BM_Clob1MiB},
                                    {"BM_Clob8MiB", BM_Clob8MiB},
                                    {"BM_Clob1MiBReference", BM_Clob1MiBReference},
                                    {"BM_Clob8MiBReference", BM_Clob8MiBReference}},
                                   kClobRounds, [](benchmark::internal::Benchmark* run) {
                                     run->Unit(benchmark::kMicrosecond)->MinTime(0.2);
                                   });
}

// The raw data size: every value read as text, kept nowhere.
size_t RawBytes(const std::string& sql) {
  UnicodeConversionScope conversion;
  OdbcStatement statement(Session().Connection());
  statement.Prepare(sql);
  statement.Execute();
  const int columns = statement.ColumnCount();
  size_t bytes = 0;
  std::string value;
  while (statement.Fetch()) {
    // ODBC counts columns from 1. A column for which GetText returns false adds nothing to the
    // sum.
    for (int column = 1; column <= columns; ++column) {
      if (statement.GetText(column, value)) bytes += value.size();
    }
  }
  return bytes;
}

// Prints the usual console table and also collects what main compares afterwards: median times in
// g_seconds, and counters in its own map.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      std::string name = run.run_name.function_name;
      // "BM_Clob8MiB/round:3" becomes "BM_Clob8MiB", so that all rounds share one entry. A name
      // without the suffix stays whole, because find then returns npos.
      name = name.substr(0, name.find("/round:"));
      std::vector<double>& times = rounds_[name];
      times.push_back(run.GetAdjustedRealTime());
      std::vector<double> sorted = times;
      std::sort(sorted.begin(), sorted.end());
      g_seconds[name] = sorted[sorted.size() / 2];  // the median of the rounds so far
      // Counters are not reduced to a median: a later run of the same name replaces the earlier
      // value.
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
  std::map<std::string, std::vector<double>> rounds_;
  std::map<std::string, double> counters_;
};

// Peak resident memory of one full fetch, from a reset high-water mark.
long FullFetchPeakKilobytes() {
  OracleDataSet dataset(Session(), "peak");
  dataset.SQL().Add(kFetchQuery);
  // Hands free heap pages back to the system. Otherwise the fetch could reuse memory left resident
  // by the benchmarks before it, and its growth would look too small.
  malloc_trim(0);
  // On Linux, writing 5 here resets VmHWM to the current resident size. Without this, the peak
  // read below could be that of an earlier benchmark. The temporary stream closes at once, so the
  // reset is done before the next line.
  std::ofstream("/proc/self/clear_refs") << "5";
  long before = StatusKilobytes("VmRSS:");
  dataset.Open();
  long peak = StatusKilobytes("VmHWM:");
  return peak - before;
}

// A value equal to the limit passes.
bool Check(const char* what, double value, double limit) {
  std::printf("%-58s %8.3f (limit %.1f) %s\n", what, value, limit, value <= limit ? "ok" : "OVER");
  return value <= limit;
}

}  // namespace
}  // namespace kavrelin::oracle

int main(int argc, char** argv) {
  using namespace kavrelin::oracle;
  benchmark::Initialize(&argc, argv);
  RegisterClobRounds();
  // Called before the runs so that building the store and logging on fall outside every measured
  // time.
  Session();
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool ok = true;
  // Gives 0 when either benchmark did not run, for instance because of a filter on the command
  // line, and Check counts 0 as within the limit. The names are looked up with count first, since
  // operator[] would insert an empty entry.
  auto ratio = [](const char* top, const char* bottom) {
    return g_seconds.count(top) && g_seconds.count(bottom) ? g_seconds[top] / g_seconds[bottom]
                                                           : 0.0;
  };
  auto heap = [&reporter](const std::string& name) {
    return reporter.Counter(name + "/heap_bytes_after_open");
  };
  // The benchmark names are put together from these words, so they must match the functions
  // registered above. A pair of which one half did not run is passed over.
  for (const char* kind : {"OnDemand", "Bound"}) {
    const std::string large = std::string("BM_") + kind + "FirstRow1M";
    const std::string small = std::string("BM_") + kind + "FirstRow1K";
    if (!g_seconds.count(large) || !g_seconds.count(small)) continue;
    std::printf("%s open + first row heap: 1M rows %.0f bytes, 1k rows %.0f bytes\n", kind,
                heap(large), heap(small));
    ok &= Check((std::string(kind) + " open + first row: 1,000,000 / 1,000 rows").c_str(),
                ratio(large.c_str(), small.c_str()), 2.0);
    // When the small table shows no growth there is nothing to divide by, so the large table's
    // bytes stand in for the ratio: 0 passes, while 4096 would be far over 2. The &= evaluates its
    // right side even after a failure, so every check still prints its line.
    ok &= Check((std::string(kind) + " heap after open: 1M / 1k rows").c_str(),
                heap(small) > 0 ? heap(large) / heap(small) : heap(large), 2.0);
  }
  if (g_seconds.count("BM_BoundFirstRow1M") && g_seconds.count("BM_OnDemandFirstRow1M")) {
    ok &= Check("bound / literal open + first row, 1M rows",
                ratio("BM_BoundFirstRow1M", "BM_OnDemandFirstRow1M"), 2.0);
    ok &= Check("bound / literal open + first row, 1k rows",
                ratio("BM_BoundFirstRow1K", "BM_OnDemandFirstRow1K"), 2.0);
  }
  // Shown for comparison only, without a limit. The time is in microseconds, so dividing by 1000
  // gives milliseconds.
  if (g_seconds.count("BM_BoundFirstRow1MReference")) {
    std::printf("reference path, bound, 1M rows: open + first row %.1f ms, heap %.0f MB\n",
                g_seconds["BM_BoundFirstRow1MReference"] / 1000.0,
                heap("BM_BoundFirstRow1MReference") / 1e6);
  }
  if (g_seconds.count("BM_Clob8MiB") && g_seconds.count("BM_Clob1MiB")) {
    std::printf("CLOB read: 8 MiB %.0f us, 1 MiB %.0f us\n", g_seconds["BM_Clob8MiB"],
                g_seconds["BM_Clob1MiB"]);
    ok &= Check("CLOB read: 8 MiB / 1 MiB", ratio("BM_Clob8MiB", "BM_Clob1MiB"), 10.0);
    // The driver's own figures have no limit either; they show how much of a CLOB read is spent
    // below the dataset.
    std::printf("CLOB read by the driver alone: 8 MiB %.0f us, 1 MiB %.0f us, ratio %.3f\n",
                g_seconds["BM_ClobRaw8MiB"], g_seconds["BM_ClobRaw1MiB"],
                ratio("BM_ClobRaw8MiB", "BM_ClobRaw1MiB"));
    std::printf("CLOB read, dataset / driver alone: 1 MiB %.3f, 8 MiB %.3f\n",
                ratio("BM_Clob1MiB", "BM_ClobRaw1MiB"), ratio("BM_Clob8MiB", "BM_ClobRaw8MiB"));
  }
  if (g_seconds.count("BM_Clob8MiBReference") && g_seconds.count("BM_Clob1MiBReference")) {
    ok &= Check("CLOB read, reference path: 8 MiB / 1 MiB",
                ratio("BM_Clob8MiBReference", "BM_Clob1MiBReference"), 10.0);
  }
  // These last two measurements are not registered benchmarks, so they run whatever filter is
  // given.
  const size_t raw_bytes = RawBytes(kFetchQuery);
  long peak = FullFetchPeakKilobytes();
  std::printf("full fetch: raw data %zu bytes, peak resident growth %ld KiB\n", raw_bytes, peak);
  // The peak is in KiB and the raw size in bytes, hence the factor 1024. A growth of 15,000 KiB
  // over 10,000,000 raw bytes, for example, would give 1.536 and pass.
  ok &= Check("full fetch peak memory / raw data size",
              static_cast<double>(peak) * 1024.0 / static_cast<double>(raw_bytes), 2.0);
  return ok ? 0 : 1;
}
