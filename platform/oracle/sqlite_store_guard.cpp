#include "platform/oracle/sqlite_store_guard.h"

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/sql_tokenizer.h"
#include "platform/oracle/store_folder.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

// The main file of the connection, from the layer's own PRAGMA (datasets
// may not run one).
std::string MainDatabaseFile(OdbcConnection& connection) {
  for (const auto& row : connection.Run("PRAGMA database_list")) {
    if (row.size() >= 3 && row[1] == "main" && !row[2].empty()) return row[2];
  }
  throw OracleError("The report store has no database file");
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string QuotedIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char ch : name) {
    quoted += ch;
    if (ch == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::string AttachedFile(OdbcConnection& connection, const std::string& schema) {
  for (const auto& row : connection.Run("PRAGMA database_list")) {
    if (row.size() >= 3 && row[1] == schema) return row[2];
  }
  return {};
}

}  // namespace

std::string ReadOnlyUri(const std::string& path) {
  std::string uri = "file:";
  std::string normal = path;
  for (char& ch : normal) {
    if (ch == '\\') ch = '/';
  }
  // A Windows drive path becomes file:/C:/...
  if (normal.size() >= 2 && normal[1] == ':') uri += '/';
  for (char ch : normal) {
    if (ch == '%' || ch == '?' || ch == '#') {
      static const char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(ch) >> 4U) & 0xFU];
      uri += kHex[static_cast<unsigned char>(ch) & 0xFU];
    } else {
      uri += ch;
    }
  }
  return uri + "?mode=ro";
}

void PrepareSqliteStore(OdbcConnection& connection) {
  const std::string main_file = MainDatabaseFile(connection);
  const std::string folder = FolderOf(main_file);
  const char separator = main_file.find('\\') != std::string::npos ? '\\' : '/';
  for (const std::string& name : ListStoreFiles(folder)) {
    const std::string schema = name.substr(0, name.size() - 3);
    // SQLite's own schema names cannot be taken by a file.
    if (sys::UpperAscii(schema) == "MAIN" || sys::UpperAscii(schema) == "TEMP" || schema.empty())
      continue;
    std::string path = folder;
    path += separator;
    path += name;
    connection.Run("ATTACH DATABASE ? AS " + QuotedIdentifier(schema), {ReadOnlyUri(path)});
    // Without URI support the driver would have created a file named
    // "file:..."; the attached path tells the two apart.
    if (AttachedFile(connection, schema).find("?mode=") != std::string::npos ||
        AttachedFile(connection, schema).rfind("file:", 0) == 0) {
      throw OracleError("The store file " + path + " cannot be attached read-only");
    }
  }
  connection.Run("PRAGMA query_only=1");
}

void CheckSqliteStoreText(const std::string& sql) {
  for (const Token& token : Tokenize(sql)) {
    if (token.kind != TokenKind::Word) continue;
    std::string word = sys::UpperAscii(token.text);
    // load_extension would load native code into the host: the driver
    // leaves it enabled.
    if (word == "ATTACH" || word == "DETACH" || word == "PRAGMA" || word.rfind("PRAGMA_", 0) == 0 ||
        word == "LOAD_EXTENSION") {
      throw OracleError("The report store does not allow " + word + " in a query");
    }
  }
}

}  // namespace kavrelin::oracle
