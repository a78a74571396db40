// PostgresServer: a private PostgreSQL cluster for one test program, reached
// through the real psqlODBC driver. The cluster lives under the build folder
// (<build>/test-stores/pg-<pid>/), listens on a free TCP port of 127.0.0.1
// with password logons (scram-sha-256) and on a unix socket in its own
// folder for the fixture's own setup (peer logons as the cluster's owner).
// It is started on first use and stopped when the program ends.
//
// The database `kavrelin_store` holds the demo store (schemas rapor, adr and
// uye from store/, their Oracle types read as PostgreSQL ones). Each test
// takes a copy of its own (PostgresStore), so grants it revokes or rows it
// changes are gone for the next test. The report account "Rapor" has a
// random password and SELECT on every table; its search path is rapor.
//
// Running as root (CI containers), initdb and the server run as the
// `postgres` user of Debian's package through runuser.
//
// Native builds only.
#pragma once

#include <string>

struct passwd;

namespace kavrelin::testing {

class PostgresServer {
 public:
  // The cluster of this program, started on first use; nullptr when it
  // cannot start, with the reason in StartFailure(). With
  // KAVRELIN_REQUIRE_POSTGRES=1 in the environment (CI), tests should fail
  // rather than skip: see KAVRELIN_USE_POSTGRES below.
  static PostgresServer* Shared();
  static const std::string& StartFailure();
  static bool Required();

  // Runs `sql` (any number of statements) as the cluster's superuser in
  // `database`. Throws std::runtime_error with psql's output.
  void Execute(const std::string& database, const std::string& sql);

  // Stops the server as an administrator would (pg_ctl stop -m fast: open
  // sessions are ended), keeping the cluster; Resume starts it again on the
  // same port. For tests of a server lost in the middle of a run. Both
  // throw std::runtime_error when pg_ctl fails.
  void Halt();
  void Resume();

  int Port() const { return port_; }
  const std::string& ReportUser() const { return report_user_; }
  const std::string& ReportPassword() const { return report_password_; }

  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

 private:
  PostgresServer() = default;
  void Start();
  void Stop() noexcept;
  void LoadDemoStore();
  // Makes folder_ under `root`; false when `postgres` cannot write there.
  bool MakeClusterFolder(const std::string& root, const ::passwd* postgres);

  std::string folder_;  // the cluster's folder: data/, socket/, logs, scripts
  std::string bin_;     // the folder of initdb, pg_ctl, psql
  bool as_postgres_ = false;
  bool started_ = false;
  int port_ = 0;
  int scripts_ = 0;
  std::string report_user_ = "Rapor";
  std::string report_password_;
};

// A copy of the demo store database for the running test, and ODBC data
// sources over it through psqlODBC.
class PostgresStore {
 public:
  explicit PostgresStore(PostgresServer& server);
  ~PostgresStore();
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  // Runs `sql` as the superuser in this test's database.
  void Execute(const std::string& sql) { server_.Execute(database_, sql); }
  // The data source over this test's database (at most 32 characters).
  const std::string& DataSourceName() const { return dsn_; }
  const std::string& Database() const { return database_; }

 private:
  PostgresServer& server_;
  std::string database_;
  std::string dsn_;
};

}  // namespace kavrelin::testing

// In a test body or SetUp: the shared server into `var`, or a skip (a
// failure when KAVRELIN_REQUIRE_POSTGRES=1) with the reason it did not start.
#define KAVRELIN_USE_POSTGRES(var)                                       \
  var = ::kavrelin::testing::PostgresServer::Shared();                   \
  if (var == nullptr) {                                                  \
    if (::kavrelin::testing::PostgresServer::Required()) {               \
      FAIL() << "PostgreSQL did not start: "                             \
             << ::kavrelin::testing::PostgresServer::StartFailure();     \
    }                                                                    \
    GTEST_SKIP() << "PostgreSQL did not start: "                         \
                 << ::kavrelin::testing::PostgresServer::StartFailure(); \
  }
