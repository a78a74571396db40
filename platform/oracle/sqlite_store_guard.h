// The embedded report store: one SQLite file per schema in one folder, the
// data source's Database being the report account's own file. At logon every
// schema file is attached read-only under its file stem, then the connection
// is made query-only; afterwards no dataset may run ATTACH, DETACH or PRAGMA,
// which could undo either. Before a dataset's text runs, SQLite itself
// compiles it (EXPLAIN) and the program is checked: no function outside a
// list of known pure ones (load_extension would load native code into the
// host), no virtual table, nothing that writes.
#pragma once

#include <string>
#include <vector>

#include "platform/oracle/sql_lexer.h"

namespace kavrelin::oracle {

class OdbcConnection;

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

// "file:" URI of a path, read-only; exposed for tests.
std::string ReadOnlyUri(const std::string& path);

}  // namespace kavrelin::oracle
