/*
 * Builds a throwaway PostgreSQL cluster by running the server's own command line tools as child
 * processes, then fills one database that every test copies. The first call of Shared() finds the
 * binaries, makes a folder named after the process id, runs initdb, starts the server and loads
 * the demo store; later calls return the same server or the same failure. All SQL goes through
 * Execute, which gives psql a script file over the unix socket, while tests connect over TCP
 * through a registered ODBC data source. The server must outlive each PostgresStore, which holds a
 * reference to it.
 */
#include "tests/support/postgres_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/sys/ascii_case.h"
#include "tests/support/sqlite_store.h"
#include "tests/support/test_files.h"

#ifndef KAVRELIN_TEST_STORE_ROOT
#error "KAVRELIN_TEST_STORE_ROOT must name the folder for test stores"
#endif
#ifndef KAVRELIN_STORE_DIR
#error "KAVRELIN_STORE_DIR must name the demo store's scripts"
#endif

namespace kavrelin::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPsqlOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
constexpr const char* kStoreDatabase = "kavrelin_store";

// Throws when the text cannot be written. Start appends to initdb's configuration file with it;
// Execute writes whole scripts.
void WriteFile(const std::string& path, const std::string& text, bool append = false) {
  std::ofstream file(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

// The newest installed server's binaries (Debian: /usr/lib/postgresql/N/bin).
std::string FindServerBinaries() {
  // With an error code, a missing folder gives an empty loop and so an empty result, which Start
  // turns into its own message.
  std::error_code error;
  std::string best;
  int best_version = -1;
  for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const std::string bin = entry.path().string() + "/bin";
    if (!fs::exists(bin + "/initdb") || !fs::exists(bin + "/pg_ctl")) continue;
    // Versions compare as numbers: as text, "9" would sort after "16". A folder name that is not a
    // number reads as 0 and is taken if nothing higher is found.
    const int version = std::atoi(entry.path().filename().c_str());
    if (version > best_version) {
      best_version = version;
      best = bin;
    }
  }
  return best;
}

// Binds to port 0, so the kernel picks a free port, and reads the choice back with getsockname.
// The socket is closed before returning, so the server can bind the port, but another process
// could take it first; Start retries for that reason. Returns 0 on failure.
int FreeTcpPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// Twelve random bytes become "Kv-" and 24 hex digits, 27 characters in all; a byte 0xA7 adds "a7".
// No quote or backslash can occur, so LoadDemoStore can put the text straight into an SQL literal.
std::string RandomPassword() {
  unsigned char bytes[12] = {};
  std::ifstream random("/dev/urandom", std::ios::binary);
  random.read(reinterpret_cast<char*>(bytes), sizeof(bytes));
  if (!random) throw std::runtime_error("cannot read /dev/urandom");
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "Kv-";
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// Runs `arguments` (no shell), as `postgres` when asked, in `folder`, with
// its output into `log`. Returns the exit status, -1 when it did not run.
int RunProgram(std::vector<std::string> arguments, bool as_postgres, const std::string& folder,
               const std::string& log) {
  // The prefix goes in before the argv pointers are taken, because inserting moves the strings
  // they would point into.
  if (as_postgres) {
    arguments.insert(arguments.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Opened before the change of folder and before runuser gives up root, so the log can be
    // written where `postgres` could not create a file.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    if (in >= 0) ::dup2(in, 0);
    // The caller's own PostgreSQL settings would name another server or user.
    for (const char* name : {"PGHOST", "PGHOSTADDR", "PGPORT", "PGUSER", "PGDATABASE", "PGOPTIONS",
                             "PGSERVICE", "PGSERVICEFILE", "PGDATA"}) {
      ::unsetenv(name);
    }
    // _exit skips the parent's exit handlers and buffered output, which the forked child holds
    // copies of. 126 and 127 follow the shell's convention for a program that could not be run.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR waits again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit status and gives -1, which callers treat like any other
  // nonzero result.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool IsWordCharacter(char character) {
  const char upper = kavrelin::sys::UpperAscii(character);
  return (upper >= 'A' && upper <= 'Z') || (character >= '0' && character <= '9') ||
         character == '_';
}

// The Oracle types of the store's DDL as PostgreSQL types, matched as whole
// words in any case. DATE is Oracle's date and time of day.
std::string PostgresDdl(const std::string& ddl) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"VARCHAR2", "VARCHAR"}, {"NUMBER", "NUMERIC"},    {"CLOB", "TEXT"},
      {"BLOB", "BYTEA"},       {"DATE", "TIMESTAMP(0)"},
  };
  std::string out;
  std::size_t index = 0;
  while (index < ddl.size()) {
    if (!IsWordCharacter(ddl[index])) {
      out += ddl[index++];
      continue;
    }
    std::size_t end = index;
    while (end < ddl.size() && IsWordCharacter(ddl[end])) ++end;
    const std::string_view word(ddl.data() + index, end - index);
    const char* replacement = nullptr;
    for (const auto& [oracle, postgres] : kTypes) {
      if (kavrelin::sys::EqualsIgnoringAsciiCase(word, oracle)) replacement = postgres;
    }
    out += replacement ? std::string_view(replacement) : word;
    index = end;
  }
  return out;
}

// Clusters of test programs that ended without stopping theirs (a crash, a
// kill): stopped and removed, so that no server outlives its run for long.
void StopAbandonedClusters(const std::string& root, const std::string& pg_ctl, bool as_postgres) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pg-", 0) != 0) continue;
    // The owner's process id follows the prefix: "pg-1234" gives 1234. Text that is not a number
    // gives 0 and is skipped, since kill with 0 would address the whole process group.
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + 3));
    // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM for
    // another user's process, counts as alive, so a running program keeps its cluster.
    if (owner <= 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const std::string folder = entry.path().string();
    if (fs::exists(folder + "/data/postmaster.pid")) {
      // An immediate stop skips the clean shutdown, which is no loss as the data folder is removed
      // next.
      RunProgram({pg_ctl, "-D", folder + "/data", "-m", "immediate", "-w", "-s", "stop"},
                 as_postgres, folder, "/dev/null");
    }
    fs::remove_all(folder, error);
  }
}

// A static owner, so the server's destructor, and with it Stop, runs when the program exits
// normally.
std::unique_ptr<PostgresServer>& SharedServer() {
  static std::unique_ptr<PostgresServer> server;
  return server;
}

std::string& FailureText() {
  static std::string failure;
  return failure;
}

}  // namespace

bool PostgresServer::Required() {
  const char* value = std::getenv("KAVRELIN_REQUIRE_POSTGRES");
  return value != nullptr && std::string(value) == "1";
}

const std::string& PostgresServer::StartFailure() { return FailureText(); }

PostgresServer* PostgresServer::Shared() {
  static bool tried = false;
  // A failed start is not tried again: every later test gets nullptr at once, and the reason stays
  // in StartFailure().
  if (!tried) {
    tried = true;
    std::unique_ptr<PostgresServer> server(new PostgresServer());
    try {
      server->Start();
      server->LoadDemoStore();
      // Shared only after the store has loaded. If loading throws, the local owner's destructor
      // stops the server and removes the folder; the message already holds the log text by then.
      SharedServer() = std::move(server);
    } catch (const std::exception& error) {
      FailureText() = error.what();
    }
  }
  return SharedServer().get();
}

PostgresServer::~PostgresServer() { Stop(); }

void PostgresServer::Start() {
  bin_ = FindServerBinaries();
  if (bin_.empty()) {
    throw std::runtime_error(
        "no PostgreSQL server in /usr/lib/postgresql (scripts/setup installs it)");
  }
  if (!fs::exists(kPsqlOdbcDriver)) {
    throw std::runtime_error(std::string("no psqlODBC driver at ") + kPsqlOdbcDriver);
  }
  // initdb refuses to run as root: the cluster then belongs to `postgres`.
  as_postgres_ = ::geteuid() == 0;
  const passwd* postgres = as_postgres_ ? ::getpwnam("postgres") : nullptr;
  if (as_postgres_ && postgres == nullptr) {
    throw std::runtime_error("running as root, and there is no `postgres` user to run the server");
  }

  // The cluster lives in the build folder, unless the `postgres` user
  // cannot reach it there (a checkout under /root, say): then in a folder
  // of its own under /tmp.
  std::string root = KAVRELIN_TEST_STORE_ROOT;
  if (!MakeClusterFolder(root, postgres)) {
    root = "/tmp/kavrelin-test-postgres";
    fs::create_directories(root);
    ::chmod(root.c_str(), 0711);
    if (!MakeClusterFolder(root, postgres)) {
      throw std::runtime_error("the postgres user can reach neither " +
                               std::string(KAVRELIN_TEST_STORE_ROOT) + " nor " + root);
    }
  }
  ::chmod((folder_ + "/socket").c_str(), 0700);

  const std::string log = folder_ + "/initdb.log";
  // Peer logon on the socket lets Execute in without a password, while TCP connections must give
  // one. Skipping the sync saves time on a cluster that is thrown away.
  if (RunProgram(
          {bin_ + "/initdb", "-D", folder_ + "/data", "-E", "UTF8", "--locale=C.UTF-8",
           "--auth-local=peer", "--auth-host=scram-sha-256", "--no-sync", "--no-instructions"},
          as_postgres_, folder_, log) != 0) {
    throw std::runtime_error("initdb failed: " + ReadFileOrEmpty(log));
  }
  // A port can be taken between the probe and the start: a few tries.
  for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
    port_ = FreeTcpPort();
    // Appended after initdb's own settings: PostgreSQL takes the last value of a repeated name, so
    // a retry with a new port simply adds another block. Turning off fsync and its companions
    // gives up crash safety for speed.
    WriteFile(folder_ + "/data/postgresql.conf",
              "listen_addresses = '127.0.0.1'\n"
              "port = " +
                  std::to_string(port_) +
                  "\n"
                  "unix_socket_directories = '" +
                  folder_ +
                  "/socket'\n"
                  "unix_socket_permissions = 0700\n"
                  "password_encryption = 'scram-sha-256'\n"
                  "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                  "max_connections = 40\nshared_buffers = 16MB\n",
              true);
    const std::string server_log = folder_ + "/server.log";
    // -w waits until the server accepts connections, for at most 30 seconds, so Execute can follow
    // directly.
    started_ = RunProgram({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-l", server_log, "-w", "-t",
                           "30", "-s", "start"},
                          as_postgres_, folder_, folder_ + "/pg_ctl.log") == 0;
    if (!started_ && attempt == 2) {
      throw std::runtime_error("pg_ctl start failed: " + ReadFileOrEmpty(folder_ + "/pg_ctl.log") +
                               ReadFileOrEmpty(server_log));
    }
  }
}

bool PostgresServer::MakeClusterFolder(const std::string& root, const ::passwd* postgres) {
  fs::create_directories(root);
  // Runs before the folder is made, on each root tried, so leftovers in the fallback root are
  // cleared too.
  StopAbandonedClusters(root, bin_ + "/pg_ctl", as_postgres_);
  folder_ = root + "/pg-" + std::to_string(::getpid());
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
  fs::create_directories(folder_ + "/socket");
  fs::create_directories(folder_ + "/scripts");
  if (!as_postgres_) return true;
  for (const std::string& path : {folder_, folder_ + "/socket", folder_ + "/scripts"}) {
    if (::chown(path.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
      throw std::runtime_error("cannot give " + path + " to the postgres user");
    }
  }
  // Asks as `postgres` itself: the folder is already its own, so a failure means that a parent
  // folder bars the way. It runs in "/", which that user can enter.
  if (RunProgram({"/usr/bin/test", "-w", folder_}, true, "/", "/dev/null") == 0) return true;
  fs::remove_all(folder_, ignored);
  return false;
}

// Clearing started_ first makes a second call do nothing. The result of pg_ctl is ignored, so the
// folder goes even when Halt has already stopped the server.
void PostgresServer::Stop() noexcept {
  if (!started_) return;
  started_ = false;
  RunProgram({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "fast", "-w", "-s", "stop"},
             as_postgres_, folder_, "/dev/null");
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// Leaves started_ set, so Stop still cleans up when a test halts the server and does not resume
// it.
void PostgresServer::Halt() {
  if (RunProgram({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "fast", "-w", "-s", "stop"},
                 as_postgres_, folder_, folder_ + "/pg_ctl.log") != 0) {
    throw std::runtime_error("pg_ctl stop failed: " + ReadFileOrEmpty(folder_ + "/pg_ctl.log"));
  }
}

// The port comes from the configuration file written by Start, so data sources registered before
// Halt stay valid.
void PostgresServer::Resume() {
  if (RunProgram({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w",
                  "-t", "30", "-s", "start"},
                 as_postgres_, folder_, folder_ + "/pg_ctl.log") != 0) {
    throw std::runtime_error("pg_ctl start failed: " + ReadFileOrEmpty(folder_ + "/pg_ctl.log"));
  }
}

void PostgresServer::Execute(const std::string& database, const std::string& sql) {
  // Each call has its own number, giving 1.sql and 1.sql.log, then 2.sql. When psql fails, both
  // files stay in the folder until the cluster is removed.
  const std::string script = folder_ + "/scripts/" + std::to_string(++scripts_) + ".sql";
  WriteFile(script, sql);
  ::chmod(script.c_str(), 0644);
  const std::string log = script + ".log";
  // Without ON_ERROR_STOP psql would carry on after a failed statement and still exit with 0; -X
  // keeps the user's psqlrc out. A script file runs its statements one by one, which CREATE
  // DATABASE needs, as it cannot run inside a transaction block.
  if (RunProgram({bin_ + "/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", folder_ + "/socket",
                  "-p", std::to_string(port_), "-d", database, "-f", script},
                 as_postgres_, folder_, log) != 0) {
    throw std::runtime_error("psql failed in " + database + ": " + ReadFileOrEmpty(log));
  }
  std::error_code ignored;
  fs::remove(script, ignored);
  fs::remove(log, ignored);
}

void PostgresServer::LoadDemoStore() {
  report_password_ = RandomPassword();
  // The quotes keep the capital in the role's name, which PostgreSQL would otherwise fold to lower
  // case. The database is created from "postgres"; a second Execute then connects to it and fills
  // it.
  Execute("postgres", "CREATE ROLE \"" + report_user_ + "\" LOGIN PASSWORD '" + report_password_ +
                          "';\nCREATE DATABASE " + kStoreDatabase + ";\n");
  std::string script;
  for (const char* schema : {"rapor", "adr", "uye"}) {
    const std::string folder = KAVRELIN_STORE_DIR;
    // The search path puts the unqualified names of the scripts that follow into this schema. Each
    // schema's tables come before its seed rows, and rapor is complete before adr and uye.
    script += std::string("CREATE SCHEMA ") + schema + ";\nSET search_path = " + schema + ";\n";
    script += PostgresDdl(ReadFileOrEmpty(folder + "/schema/" + schema + ".sql")) + "\n";
    script += ReadFileOrEmpty(folder + "/seed/" + schema + ".sql") + "\n";
  }
  // The shared pictures, as kavrelin store init loads them.
  const std::string logo =
      ReadFileOrEmpty(std::string(KAVRELIN_STORE_DIR) + "/images/oda-logo.png");
  // The picture travels as hex, so its raw bytes cannot upset the script's text.
  script += "INSERT INTO rapor.rb_resim VALUES ('ODA_LOGO', decode('" + HexOf(logo) +
            "', 'hex'), 'store/images/oda-logo.png');\n";
  // The report account reads, and only reads; unqualified names are its
  // own schema's, as for the Oracle account.
  script += "GRANT USAGE ON SCHEMA rapor, adr, uye TO \"" + report_user_ + "\";\n";
  // Covers the tables that exist at this moment, so it has to follow every schema script.
  script += "GRANT SELECT ON ALL TABLES IN SCHEMA rapor, adr, uye TO \"" + report_user_ + "\";\n";
  // Set on the role, not on the database, so it holds in each test's copy: CREATE DATABASE copies
  // the table grants from its template but not settings made for that database.
  script += "ALTER ROLE \"" + report_user_ + "\" SET search_path = rapor;\n";
  Execute(kStoreDatabase, script);
}

PostgresStore::PostgresStore(PostgresServer& server) : server_(server) {
  static int stores = 0;
  // The hash shortens the test's name to at most five digits, and the counter keeps names apart
  // when hashes meet or one test makes two stores. A remainder of 34567 for the first store gives
  // database t34567_1 and data source pg34567_1, which need no quoting in SQL.
  const std::string id = std::to_string(std::hash<std::string>{}(CurrentTestName()) % 100000) +
                         "_" + std::to_string(++stores);
  database_ = "t" + id;
  dsn_ = "pg" + id;
  // PostgreSQL refuses to copy a database that has other sessions open, so nothing may stay
  // connected to the store database itself; tests connect to their copies.
  server_.Execute("postgres",
                  "CREATE DATABASE " + database_ + " TEMPLATE " + kStoreDatabase + ";\n");
  RegisterOdbcDataSource(dsn_, {{"Driver", kPsqlOdbcDriver},
                                {"Servername", "127.0.0.1"},
                                {"Port", std::to_string(server_.Port())},
                                {"Database", database_},
                                {"SSLmode", "disable"},
                                // Rows come from a server cursor as they are
                                // read, as an on-demand dataset expects.
                                {"UseDeclareFetch", "1"}});
}

PostgresStore::~PostgresStore() {
  try {
    // FORCE ends sessions a test left open, which would otherwise block the drop. It runs from
    // "postgres" because a database cannot be dropped from within. An exception must not leave the
    // destructor.
    server_.Execute("postgres", "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE);\n");
  } catch (const std::exception&) {
    // The cluster goes at the end of the program anyway.
  }
}

}  // namespace kavrelin::testing
