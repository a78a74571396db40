// The embedded report store: one SQLite file per schema in one folder, the
// data source's Database being the report account's own file. At logon every
// schema file is attached read-only under its file stem, then the connection
// is made query-only; afterwards no dataset may run ATTACH, DETACH or PRAGMA,
// which could undo either.
#pragma once

#include <string>

namespace kavrelin::oracle {

class OdbcConnection;

// Attaches `<folder>/*.db` and sets `PRAGMA query_only`. Throws OracleError
// when the main file cannot be found or a file cannot be attached read-only.
void PrepareSqliteStore(OdbcConnection& connection);

// Throws OracleError when the text holds an ATTACH, DETACH or PRAGMA keyword
// (or a pragma_ table function, or load_extension) outside strings, quoted
// names and comments.
void CheckSqliteStoreText(const std::string& sql);

// "file:" URI of a path, read-only; exposed for tests.
std::string ReadOnlyUri(const std::string& path);

}  // namespace kavrelin::oracle
