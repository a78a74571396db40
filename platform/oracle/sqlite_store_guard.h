// The embedded report store: one SQLite file per schema in one folder, the
// data source's Database being the report account's own file. At logon every
// schema file is attached read-only under its file stem, then the connection
// is made query-only; afterwards no dataset may run ATTACH, DETACH or PRAGMA,
// which could undo either. Before a dataset's text runs, SQLite itself
// compiles it (EXPLAIN) and the program is checked: no function outside a
// list of known pure ones (load_extension would load native code into the
// host), no virtual table, nothing that writes.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/oracle/sql_lexer.h"

namespace kavrelin::oracle {

class OdbcConnection;
class OdbcStatement;

// Attaches `<folder>/*.db`, gives the main file's schemas a page cache that
// holds the longest template, and sets `PRAGMA query_only`. Throws OracleError
// when the main file cannot be found or a file cannot be attached read-only.
void PrepareSqliteStore(OdbcConnection& connection);

// Throws OracleError when the tokens hold an ATTACH, DETACH or PRAGMA
// keyword, a pragma_ table function or load_extension, as a word or a quoted
// name. Some pragmas act while SQLite compiles them, so this check comes
// before any EXPLAIN.
void CheckSqliteStoreText(const std::vector<Token>& tokens);

// Compiles `sql` (one statement with `marker_count` markers, bound to null
// for the check) with EXPLAIN on the connection and throws OracleError, naming what it found, when
// the program calls a function outside the allowed list, opens a virtual table, opens a table for
// writing or starts a write transaction.
void CheckSqliteProgram(OdbcConnection& connection, const std::string& sql, size_t marker_count);

// The program check of one session, remembering the texts that passed.
// SQLite compiles against the schemas it holds in memory and reloads one only
// when a statement finds its cookie changed in the file, so a text compiled
// after another connection replaced a view would be checked against the old
// view and then run against the new one. The check therefore reads every
// schema's cookie and then runs the layer's own statement that touches
// every schema's table of definitions (which makes SQLite reload the changed
// ones) and reads the list of schemas: once per report run, at its first
// check, and again at the first check after the process waited on its user
// (a dialog, a message, the preview: sys/user_wait.h), since others may
// change the store while a person looks at a window. Between those points
// a run's opens are the library's own work of milliseconds, and a linked
// sub-report reopens its dataset for every master row. A text that passed
// is not compiled again while that state is what it was at its check; any
// change of it forgets every text. Refusals are not kept: a refused text is
// checked again at every open.
class SqliteProgramCheck {
 public:
  SqliteProgramCheck();
  ~SqliteProgramCheck();
  SqliteProgramCheck(const SqliteProgramCheck&) = delete;
  SqliteProgramCheck& operator=(const SqliteProgramCheck&) = delete;

  // As CheckSqliteProgram, on the schemas as they are now in the files.
  void Check(OdbcConnection& connection, const std::string& sql, size_t marker_count);
  // The end of a report run: the next check reads the schema state again.
  void NewRun();
  // Forgets the texts and the schemas and frees its statements: before the
  // connection goes.
  void Clear();

 private:
  std::string ReadSchemaState(OdbcConnection& connection);

  bool state_read_ = false;    // state_ read in this run
  uint64_t read_at_wait_ = 0;  // sys::UserWaits() when it was read
  std::string state_;          // the schema list and cookies the passed texts were checked on
  std::string schemas_;        // the schema list the statements below were made for
  // Prepared once per list on connection_, run again at every check.
  OdbcConnection* connection_ = nullptr;
  std::vector<std::unique_ptr<OdbcStatement>> cookie_reads_;
  std::unique_ptr<OdbcStatement> refresh_;
  std::set<std::string> passed_;
};

// "file:" URI of a path, read-only; exposed for tests.
std::string ReadOnlyUri(const std::string& path);

}  // namespace kavrelin::oracle
