// SqliteStore: a SQLite report store for one test, reached through the real
// SQLite ODBC driver. It is a folder with one file per schema (rapor.db,
// adr.db, uye.db ...) under the build folder, and ODBC data sources over its
// files, registered in ini files of the test's own (ODBCSYSINI, ODBCINI), so
// nothing depends on /etc/odbc.ini.
//
// Natively the fixture writes the ini files and sets ODBCSYSINI/ODBCINI
// itself. Under Wine the i386 unixODBC reads the Unix environment, which a
// Win32 program cannot change: ctest sets both for the test (see
// kavrelin_odbc_test in tests/support/CMakeLists.txt) and the fixture
// writes the files there.
#pragma once

#include <map>
#include <string>

#include "tests/support/test_files.h"

namespace kavrelin::testing {

class SqliteStore {
 public:
  // A fresh, empty store folder <build>/test-stores/<name>.
  explicit SqliteStore(const std::string& name = CurrentTestName());
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // Runs the statements of `sql` (separated by ";") in <folder>/<schema>.db,
  // creating the file. Throws std::runtime_error with the driver's message
  // and the statement.
  void Execute(const std::string& schema, const std::string& sql);
  // The same with the text of a file (a Unix path).
  void ExecuteFile(const std::string& schema, const std::string& path);
  // The demo store: store/'s schemas (adr, uye, rapor) with their seed.
  void LoadDemo();
  // Every rb_item's template set to `json`.
  void SetTemplate(const std::string& json);
  // The definition `id` (a TANIM row: DEBUG_MODE, ADRES_PARAMETRE ...) set to `value`.
  void SetDefinition(const std::string& id, const std::string& value);

  // The data source whose Database is <folder>/rapor.db (the report
  // account's own schema file; created empty when no statement made it).
  std::string DataSourceName();
  // A data source over another schema file of the folder.
  std::string DataSourceName(const std::string& schema);

  // The store folder, as the driver names it (a Unix path).
  const std::string& Folder() const { return folder_; }
  std::string SchemaFile(const std::string& schema) const { return folder_ + "/" + schema + ".db"; }

 private:
  std::string name_;
  std::string folder_;
};

// The ODBC driver alone, as a baseline for the library's own use of it:
// connects to `dsn` as Rapor, fetches every row of `query`, disconnects.
// Throws std::runtime_error with the driver's message on a failure.
void DriverCycle(const std::string& dsn, const std::string& query);

// The ini folder of this process (ODBCSYSINI), as a Unix path.
std::string OdbcIniFolder();

// Registers `dsn` with Database=`database_file` (and the given extra
// attributes) in the ini files of this process; returns the DSN.
std::string RegisterSqliteDataSource(const std::string& dsn, const std::string& database_file,
                                     const std::map<std::string, std::string>& attributes = {});

// Registers `dsn` of any driver in the same ini files: `attributes` hold
// every key of its entry, Driver (an absolute path) among them.
std::string RegisterOdbcDataSource(const std::string& dsn,
                                   const std::map<std::string, std::string>& attributes);

}  // namespace kavrelin::testing
