/*
 * Creates SQLite databases for tests and makes them reachable by data source name through ODBC.
 * Data sources gather in one process-wide registry, which writes its whole state to odbcinst.ini
 * and odbc.ini on each registration. A short-lived connection then finds the name there and runs
 * statements one at a time. SqliteStore joins the two: it derives a name from store and schema,
 * registers it, and only then connects, since the name must be in the ini files before SQLConnectW
 * is called.
 */
#include "tests/support/sqlite_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/oracle/odbc_locale.h"
#include "platform/oracle/odbc_text.h"
#include "tests/support/local_path.h"
#include "tests/support/sql_script.h"

#ifndef KAVRELIN_TEST_STORE_ROOT
#error "KAVRELIN_TEST_STORE_ROOT must name the folder for test stores"
#endif

namespace kavrelin::testing {
namespace {

#ifdef _WIN32
// Wine's odbc32 hands the data source to the i386 unixODBC on the Unix side.
constexpr const char* kSqliteDriver = "/usr/lib/i386-linux-gnu/odbc/libsqlite3odbc.so";
#else
constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
#endif

using oracle::ToWide;
using oracle::WideText;

// Reads only the first diagnostic record. The handle must still be allocated, so callers fetch the
// message before they free it.
std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  SQLWCHAR state[6] = {};
  SQLWCHAR message[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, 1, state, &native, message, 1024, &length))) {
    return "no diagnostic";
  }
  // The length reported is that of the full message, even when the buffer cut it: for 1500
  // characters only the 1023 before the terminator are read.
  return oracle::FromWide(message, static_cast<size_t>(std::min<SQLSMALLINT>(length, 1023)));
}

// The data sources of this process, rewritten whole at each registration.
class IniFiles {
 public:
  // Built at the first use, so the folder and the environment variables are set only once a test
  // needs a data source; destroyed at process exit.
  static IniFiles& Instance() {
    static IniFiles files;
    return files;
  }

  const std::string& Folder() const { return folder_; }

  void Register(const std::string& dsn, const std::string& database,
                const std::map<std::string, std::string>& attributes) {
    std::map<std::string, std::string>& entry = sources_[dsn];
    // An earlier entry of the same name is replaced, not merged. Driver and Database are assigned
    // after the copy and so override the caller's, while emplace below keeps a value the caller
    // gave: a Timeout of 50 stays 50.
    entry = attributes;
    entry["Driver"] = kSqliteDriver;
    entry["Database"] = database;
    entry.emplace("Timeout", "2000");
    // Without StepAPI the driver reads a whole result at execute, so an
    // on-demand dataset would hold every row; stores are set up with it.
    entry.emplace("StepAPI", "1");
    Write();
  }

  // A data source of another driver: `attributes` name it (Driver=...).
  void RegisterOther(const std::string& dsn, const std::map<std::string, std::string>& attributes) {
    // Stored as given: none of the SQLite defaults are added.
    sources_[dsn] = attributes;
    Write();
  }

 private:
  IniFiles() {
    folder_ = UnixEnvironment("ODBCSYSINI");
    if (folder_.empty()) {
#ifdef _WIN32
      throw std::runtime_error(
          "ODBCSYSINI is not set: register this Win32 test with kavrelin_odbc_test()");
#else
      // The process id keeps test programs that run side by side from rewriting each other's ini
      // files.
      folder_ = std::string(KAVRELIN_TEST_STORE_ROOT) + "/odbc-" + std::to_string(::getpid());
      owned_ = true;
      // Set before the first connection through a name registered here; programs the test starts
      // afterwards inherit both variables and see the same data sources.
      setenv("ODBCSYSINI", folder_.c_str(), 1);
      setenv("ODBCINI", (folder_ + "/odbc.ini").c_str(), 1);
#endif
    }
    std::filesystem::create_directories(LocalPath(folder_));
  }

  // A folder named after this process is of no use once it ends.
  ~IniFiles() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (owned_) std::filesystem::remove_all(LocalPath(folder_), ignored);
  }

  // Both files are truncated and written from the map, so they hold what is registered now. The
  // streams close on return, which puts the text in the files before a caller connects.
  void Write() const {
    std::ofstream drivers(LocalPath(folder_ + "/odbcinst.ini"), std::ios::binary | std::ios::trunc);
    drivers << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << kSqliteDriver
            << "\nSetup=" << kSqliteDriver << "\nUsageCount=1\n";
    std::ostringstream sources;
    sources << "[ODBC Data Sources]\n";
    for (const auto& [dsn, entry] : sources_) sources << dsn << "=SQLite3\n";
    for (const auto& [dsn, entry] : sources_) {
      sources << "\n[" << dsn << "]\n";
      for (const auto& [key, value] : entry) sources << key << "=" << value << "\n";
    }
    std::ofstream file(LocalPath(folder_ + "/odbc.ini"), std::ios::binary | std::ios::trunc);
    file << sources.str();
  }

  std::string folder_;
  // True only when the folder was named here; a folder given through ODBCSYSINI is left in place
  // at exit.
  bool owned_ = false;
  std::map<std::string, std::map<std::string, std::string>> sources_;
};

// One connection over one schema file, for creating it.
class ScriptConnection {
 public:
  explicit ScriptConnection(const std::string& dsn, const std::string& user = "") {
    oracle::UnicodeConversionScope conversion;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_);
    // The ODBC version has to be set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
    WideText name = ToWide(dsn);
    WideText account = ToWide(user);
    SQLRETURN result = SQLConnectW(connection_, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                   user.empty() ? nullptr : account.data(),
                                   static_cast<SQLSMALLINT>(account.size()), nullptr, 0);
    if (!SQL_SUCCEEDED(result)) {
      // The message is read while the handle still exists. Free() is called by hand because a
      // constructor that throws never gets its destructor run.
      std::string message = Diagnostic(SQL_HANDLE_DBC, connection_);
      Free();
      throw std::runtime_error("Cannot connect to " + dsn + ": " + message);
    }
    connected_ = true;
  }
  ~ScriptConnection() { Free(); }
  ScriptConnection(const ScriptConnection&) = delete;
  ScriptConnection& operator=(const ScriptConnection&) = delete;

  // Runs the statement; with `fetch`, every row of its result is fetched.
  void Run(const std::string& statement, bool fetch = false) {
    oracle::UnicodeConversionScope conversion;
    SQLHSTMT handle = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection_, &handle);
    WideText text = ToWide(statement);
    SQLRETURN result = SQLExecDirectW(handle, text.data(), static_cast<SQLINTEGER>(text.size()));
    // SQL_NO_DATA is what an UPDATE or DELETE that touches no row returns, so it does not count as
    // a failure. An empty message marks success from here on.
    std::string message = SQL_SUCCEEDED(result) || result == SQL_NO_DATA
                              ? std::string()
                              : Diagnostic(SQL_HANDLE_STMT, handle);
    if (fetch && message.empty()) {
      // The rows are dropped; the loop only makes the driver step through the result.
      while (SQL_SUCCEEDED(SQLFetch(handle))) {
      }
    }
    // Freed after the diagnostic was read and before the throw, so a failed statement leaves no
    // handle behind.
    SQLFreeHandle(SQL_HANDLE_STMT, handle);
    if (!message.empty()) throw std::runtime_error(message + "\nin: " + statement);
  }

 private:
  // ODBC wants this order: disconnect, free the connection, then its environment. The handles are
  // reset, so a second call does nothing.
  void Free() {
    if (connected_) SQLDisconnect(connection_);
    connected_ = false;
    if (connection_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    if (environment_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, environment_);
    connection_ = SQL_NULL_HDBC;
    environment_ = SQL_NULL_HENV;
  }

  SQLHENV environment_ = SQL_NULL_HENV;
  SQLHDBC connection_ = SQL_NULL_HDBC;
  bool connected_ = false;
};

}  // namespace

void DriverCycle(const std::string& dsn, const std::string& query) {
  ScriptConnection connection(dsn, "Rapor");
  connection.Run(query, true);
}

std::string OdbcIniFolder() { return IniFiles::Instance().Folder(); }

std::string RegisterSqliteDataSource(const std::string& dsn, const std::string& database_file,
                                     const std::map<std::string, std::string>& attributes) {
  IniFiles::Instance().Register(dsn, database_file, attributes);
  return dsn;
}

std::string RegisterOdbcDataSource(const std::string& dsn,
                                   const std::map<std::string, std::string>& attributes) {
  IniFiles::Instance().RegisterOther(dsn, attributes);
  return dsn;
}

// folder_ is built from name_, which works because name_ is declared first in the class. Whatever
// an earlier run left under the same name is deleted.
SqliteStore::SqliteStore(const std::string& name)
    : name_(SafeFileName(name)), folder_(std::string(KAVRELIN_TEST_STORE_ROOT) + "/" + name_) {
  std::filesystem::path local = LocalPath(folder_);
  std::filesystem::remove_all(local);
  std::filesystem::create_directories(local);
}

void SqliteStore::Execute(const std::string& schema, const std::string& sql) {
  // Each call opens its own connection. A statement that fails throws and skips the rest, while
  // those before it stay, as ODBC commits each by default.
  ScriptConnection connection(DataSourceName(schema));
  for (const std::string& statement : SplitSqlScript(sql)) connection.Run(statement);
}

void SqliteStore::ExecuteFile(const std::string& schema, const std::string& path) {
  std::ifstream file(LocalPath(path), std::ios::binary);
  if (!file) throw std::runtime_error("Cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  Execute(schema, text.str());
}

void SqliteStore::LoadDemo() {
  // Each schema comes before its seed, which fills the tables; the picture below needs rb_resim
  // and so follows the loop.
  for (const char* schema : {"adr", "uye", "rapor"}) {
    ExecuteFile(schema, std::string(KAVRELIN_STORE_DIR) + "/schema/" + schema + ".sql");
    ExecuteFile(schema, std::string(KAVRELIN_STORE_DIR) + "/seed/" + schema + ".sql");
  }
  // The shared pictures, as kavrelin store init loads them.
  const std::string logo =
      ReadFileOrEmpty(std::string(KAVRELIN_STORE_DIR) + "/images/oda-logo.png");
  Execute("rapor", "INSERT INTO rb_resim VALUES ('ODA_LOGO', X'" + HexOf(logo) +
                       "', 'store/images/oda-logo.png')");
}

void SqliteStore::SetTemplate(const std::string& json) {
  // JSON may hold quotes and semicolons. As a literal it stays one statement, because the script
  // is split only at semicolons outside strings.
  Execute("rapor", "UPDATE rb_item SET TEMPLATE = " + SqlLiteral(json));
}

void SqliteStore::SetDefinition(const std::string& id, const std::string& value) {
  Execute("rapor", "UPDATE tanim SET TANIMDEGERI = " + SqlLiteral(value) +
                       " WHERE TANIMID = " + SqlLiteral(id));
}

std::string SqliteStore::DataSourceName() {
  std::string dsn = DataSourceName("rapor");
  // Connecting is enough to create the file, but the name must be registered first, hence the call
  // above.
  if (!std::filesystem::exists(LocalPath(SchemaFile("rapor")))) {
    ScriptConnection create(dsn);  // the driver creates the file
  }
  return dsn;
}

std::string SqliteStore::DataSourceName(const std::string& schema) {
  // Data source names are short (SQL_MAX_DSN_LENGTH is 32): a hash of the
  // store's name stands for it.
  uint32_t hash = 2166136261U;
  // The multiplication wraps at 32 bits, so the hash always fits the eight hex digits below, and
  // the same store name gives the same prefix in every run.
  for (char ch : name_) hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619U;
  char prefix[16];
  std::snprintf(prefix, sizeof(prefix), "kv%08x_", hash);
  std::string dsn = prefix;
  // The prefix takes 11 characters ("kv", eight digits, "_") and the schema at most 20, so a name
  // has at most 31. Schemas of one store must therefore differ within their first 20 characters.
  dsn.append(SafeFileName(schema), 0, 20);
  // Registers at each call without extra attributes, which replaces any entry made under this name
  // with others.
  return RegisterSqliteDataSource(dsn, SchemaFile(schema));
}

}  // namespace kavrelin::testing
