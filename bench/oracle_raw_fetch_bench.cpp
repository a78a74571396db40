// Fetch speed of OracleDataSet against the best plain C ODBC loop, in the
// same run, on SQLite (StepAPI=1) and on PostgreSQL (psqlODBC,
// UseDeclareFetch=1): 100,000 rows x 10 columns of integers, decimals,
// dates (with and without a time) and Turkish text.
//   - the raw loop, the best each driver allows: every column bound with
//     SQLBindCol to arrays of 256 rows as the cheapest C type the driver
//     offers for it (RawColumns), only adding up the lengths of the values
//     and keeping nothing;
//   - the dataset fetches every row into its rows (QueryAllRecords), on
//     its fast path and on its reference path (value by value, as UTF-16).
// Goal: dataset / raw <= 1.2 on both drivers. The medians of interleaved
// rounds and their ratios are printed at the end; the exit status is
// 1 when a ratio is over its goal. PostgreSQL is skipped, with the reason,
// when the server cannot start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/interleaved_rounds.h"
#include "platform/oracle/odbc_api.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_session.h"
#include "tests/support/postgres_server.h"
#include "tests/support/sqlite_store.h"

namespace {

using kavrelin::oracle::OracleDataSet;
using kavrelin::oracle::OracleSession;

constexpr int kRows = 100000;
constexpr SQLULEN kArrayRows = 256;
const char* const kQuery =
    "select id, tutar, adet, oran, kayit, islem, unvan, sehir, adres, eposta from fetch100k";

const char* const kSqliteTable =
    "create table fetch100k (id NUMBER(10), tutar NUMBER(12,2), adet NUMBER(10), oran NUMBER,"
    " kayit DATE, islem DATE, unvan VARCHAR2(60), sehir VARCHAR2(30), adres VARCHAR2(80),"
    " eposta VARCHAR2(60));"
    "insert into fetch100k with recursive c(x) as (select 1 union all select x + 1 from c"
    " where x < 100000) select x, round(x * 1.37, 2), x % 977, x / 7.0,"
    " date('2020-01-01', '+' || (x % 2000) || ' days'),"
    " datetime('2020-01-01 08:30:00', '+' || (x * 37) || ' minutes'),"
    " 'Üye kurum ' || x || ' Şirketi', case x % 3 when 0 then 'İstanbul' when 1 then 'Muğla'"
    " else 'Çorum' end, 'Atatürk Cad. No ' || x || ' Çankaya', 'kisi' || x || '@ornek.org.tr'"
    " from c";

const char* const kPostgresTable =
    "CREATE SCHEMA rapor; SET search_path = rapor;"
    "CREATE TABLE fetch100k (id NUMERIC(10), tutar NUMERIC(12,2), adet NUMERIC(10),"
    " oran NUMERIC, kayit TIMESTAMP(0), islem TIMESTAMP(0), unvan VARCHAR(60),"
    " sehir VARCHAR(30), adres VARCHAR(80), eposta VARCHAR(60));"
    "INSERT INTO fetch100k SELECT x, round(x * 1.37, 2), x % 977, x / 7.0,"
    " date '2020-01-01' + (x % 2000), timestamp '2020-01-01 08:30:00' + x * interval '37 minutes',"
    " 'Üye kurum ' || x || ' Şirketi', CASE x % 3 WHEN 0 THEN 'İstanbul' WHEN 1 THEN 'Muğla'"
    " ELSE 'Çorum' END, 'Atatürk Cad. No ' || x || ' Çankaya', 'kisi' || x || '@ornek.org.tr'"
    " FROM generate_series(1, 100000) x;"
    "GRANT USAGE ON SCHEMA rapor TO \"Rapor\"; GRANT SELECT ON fetch100k TO \"Rapor\";";

struct Store {
  std::string dsn;
  std::string user;
  std::string password;
};

Store SqliteBenchStore() {
  static kavrelin::testing::SqliteStore store("oracle_raw_fetch_bench");
  static bool made = false;
  if (!made) {
    store.Execute("rapor", kSqliteTable);
    made = true;
  }
  return Store{store.DataSourceName(), "", ""};
}

// Null, with the reason printed, when the server cannot start.
const Store* PostgresBenchStore() {
  static const Store* store = []() -> const Store* {
    kavrelin::testing::PostgresServer* server = kavrelin::testing::PostgresServer::Shared();
    if (server == nullptr) {
      std::printf("PostgreSQL skipped: %s\n",
                  kavrelin::testing::PostgresServer::StartFailure().c_str());
      return nullptr;
    }
    server->Execute("postgres", "CREATE DATABASE fetch_bench;");
    server->Execute("fetch_bench", kPostgresTable);
    kavrelin::testing::RegisterOdbcDataSource(
        "fetch_bench_pg", {{"Driver", "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"},
                           {"Servername", "127.0.0.1"},
                           {"Port", std::to_string(server->Port())},
                           {"Database", "fetch_bench"},
                           {"SSLmode", "disable"},
                           {"UseDeclareFetch", "1"}});
    return new Store{"fetch_bench_pg", server->ReportUser(), server->ReportPassword()};
  }();
  return store;
}

void Check(SQLRETURN result, const char* what) {
  if (!SQL_SUCCEEDED(result)) {
    std::fprintf(stderr, "raw loop: %s failed\n", what);
    std::exit(2);
  }
}

// A plain ODBC connection of the raw loop, made once as the dataset's
// session is.
struct RawConnection {
  explicit RawConnection(const Store& store) {
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), "SQLAllocHandle");
    Check(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                        reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          "SQLSetEnvAttr");
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), "SQLAllocHandle");
    Check(SQLConnect(connection, Text(store.dsn), SQL_NTS, Text(store.user), SQL_NTS,
                     Text(store.password), SQL_NTS),
          "SQLConnect");
  }
  ~RawConnection() {
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
  }
  static SQLCHAR* Text(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
  }
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC connection = SQL_NULL_HDBC;
};

// The C type each column is bound as: the cheapest the driver offers for
// it, as measured on 2027-01-04 (medians of 7 rounds, two runs each). Both
// drivers hand numbers over fastest as their own text: SQLite's binds
// 64-bit integers and doubles at 161 ms against 146 ms for text, psqlODBC
// (which gets text from the server) at 206 to 209 ms against 199 to 202.
// Dates come as text on SQLite, which stores them so, and as timestamp
// structures on PostgreSQL (240 to 249 ms as text).
struct RawColumn {
  SQLSMALLINT c_type;
  size_t width;  // bytes of one value
};

std::vector<RawColumn> RawColumns(bool postgres) {
  const RawColumn number{SQL_C_CHAR, 41};
  const RawColumn date = postgres ? RawColumn{SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)}
                                  : RawColumn{SQL_C_CHAR, 33};
  return {number,
          number,
          number,
          number,
          date,
          date,
          {SQL_C_CHAR, 241},
          {SQL_C_CHAR, 121},
          {SQL_C_CHAR, 321},
          {SQL_C_CHAR, 241}};
}

// The raw loop: plain ODBC calls, every column bound (RawColumns) to an
// array of kArrayRows values, adding up the values' lengths.
size_t RawFetch(RawConnection& raw, bool postgres) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  Check(SQLAllocHandle(SQL_HANDLE_STMT, raw.connection, &statement), "SQLAllocHandle");
  SQLULEN fetched = 0;
  SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kArrayRows), 0);
  SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  Check(SQLExecDirect(statement, RawConnection::Text(kQuery), SQL_NTS), "SQLExecDirect");
  const std::vector<RawColumn> columns = RawColumns(postgres);
  std::vector<std::vector<char>> buffers(columns.size());
  std::vector<std::vector<SQLLEN>> indicators(columns.size(), std::vector<SQLLEN>(kArrayRows));
  for (size_t column = 0; column < columns.size(); ++column) {
    buffers[column].resize(columns[column].width * kArrayRows);
    Check(SQLBindCol(statement, static_cast<SQLUSMALLINT>(column + 1), columns[column].c_type,
                     buffers[column].data(), static_cast<SQLLEN>(columns[column].width),
                     indicators[column].data()),
          "SQLBindCol");
  }
  size_t bytes = 0;
  SQLRETURN result = SQL_SUCCESS;
  while ((result = SQLFetch(statement)) != SQL_NO_DATA) {
    Check(result, "SQLFetch");
    for (size_t column = 0; column < columns.size(); ++column) {
      for (SQLULEN row = 0; row < fetched; ++row) {
        if (indicators[column][row] > 0) bytes += static_cast<size_t>(indicators[column][row]);
      }
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return bytes;
}

void DataSetFetch(benchmark::State& state, const Store& store, bool reference) {
  OracleSession session;
  session.SetLogonDatabase(store.dsn);
  session.SetLogonUsername(store.user);
  session.SetLogonPassword(store.password);
  session.LogOn();
  OracleDataSet dataset(session, "bench");
  dataset.SQL().Add(kQuery);
  dataset.SetReferenceFetch(reference);
  for (auto _ : state) {
    dataset.Open();
    if (dataset.RecordCount() != kRows) state.SkipWithError("wrong row count");
    dataset.Close();
  }
}

void BM_SqliteRaw(benchmark::State& state) {
  RawConnection raw(SqliteBenchStore());
  for (auto _ : state) benchmark::DoNotOptimize(RawFetch(raw, false));
}
void BM_SqliteDataSet(benchmark::State& state) { DataSetFetch(state, SqliteBenchStore(), false); }
void BM_SqliteReference(benchmark::State& state) { DataSetFetch(state, SqliteBenchStore(), true); }

void BM_PostgresRaw(benchmark::State& state) {
  const Store* store = PostgresBenchStore();
  if (store == nullptr) return state.SkipWithError("no PostgreSQL");
  RawConnection raw(*store);
  for (auto _ : state) benchmark::DoNotOptimize(RawFetch(raw, true));
}
void BM_PostgresDataSet(benchmark::State& state) {
  const Store* store = PostgresBenchStore();
  if (store == nullptr) return state.SkipWithError("no PostgreSQL");
  DataSetFetch(state, *store, false);
}
void BM_PostgresReference(benchmark::State& state) {
  const Store* store = PostgresBenchStore();
  if (store == nullptr) return state.SkipWithError("no PostgreSQL");
  DataSetFetch(state, *store, true);
}

// Interleaved rounds (interleaved_rounds.h); the medians of the rounds are
// compared.
constexpr int kRounds = 7;
constexpr int kIterationsPerRound = 3;

void RegisterRounds() {
  kavrelin::bench::RegisterInterleavedRounds(
      {{"BM_SqliteRaw", BM_SqliteRaw},
       {"BM_SqliteDataSet", BM_SqliteDataSet},
       {"BM_SqliteReference", BM_SqliteReference},
       {"BM_PostgresRaw", BM_PostgresRaw},
       {"BM_PostgresDataSet", BM_PostgresDataSet},
       {"BM_PostgresReference", BM_PostgresReference}},
      kRounds, [](benchmark::internal::Benchmark* run) {
        run->Unit(benchmark::kMillisecond)->Iterations(kIterationsPerRound);
      });
}

// Keeps the time of each round of each benchmark, by its name without the
// round.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.run_name.str();
      name = name.substr(0, name.find("/round:"));
      rounds_[name].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Median(const std::string& name) const {
    auto found = rounds_.find(name);
    if (found == rounds_.end() || found->second.empty()) return 0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> rounds_;
};

bool Ratio(const MedianReporter& reporter, const char* what, const std::string& measured,
           const std::string& baseline, double goal) {
  const double top = reporter.Median(measured);
  const double bottom = reporter.Median(baseline);
  if (top == 0 || bottom == 0) return true;  // not run (filtered or skipped)
  const double ratio = top / bottom;
  if (goal > 0) {
    std::printf("%-44s %8.1f ms / %8.1f ms = %5.2fx (goal <= %.1fx) %s\n", what, top, bottom, ratio,
                goal, ratio <= goal ? "ok" : "OVER");
    return ratio <= goal;
  }
  std::printf("%-44s %8.1f ms / %8.1f ms = %5.2fx\n", what, top, bottom, ratio);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The raw loop reads the drivers' narrow text as UTF-8, as the layer does.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  benchmark::Initialize(&argc, argv);
  RegisterRounds();
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool ok = true;
  ok &= Ratio(reporter, "SQLite: dataset / raw C loop", "BM_SqliteDataSet", "BM_SqliteRaw", 1.2);
  ok &= Ratio(reporter, "SQLite: reference path / raw C loop", "BM_SqliteReference", "BM_SqliteRaw",
              0);
  ok &= Ratio(reporter, "PostgreSQL: dataset / raw C loop", "BM_PostgresDataSet", "BM_PostgresRaw",
              1.2);
  ok &= Ratio(reporter, "PostgreSQL: reference path / raw C loop", "BM_PostgresReference",
              "BM_PostgresRaw", 0);
  return ok ? 0 : 1;
}
