#include "platform/oracle/sqlite_store_guard.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/sql_lexer.h"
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

// A quoted name's text without its quotes (doubled quotes are kept: no
// refused word holds one).
std::string NameText(const Token& token) {
  if (token.kind != TokenKind::QuotedName || token.text.size() < 2) return token.text;
  return token.text.substr(1, token.text.size() - 2);
}

// EXPLAIN's columns: addr, opcode, p1, p2, p3, p4, p5, comment.
constexpr size_t kExplainColumns = 7;
constexpr size_t kOpcodeColumn = 1;
constexpr size_t kP2Column = 3;
constexpr size_t kP4Column = 5;

bool IsFunctionCall(const std::string& opcode) {
  static const char* const kCalls[] = {"Function", "PureFunc", "Function0", "PureFunc0",
                                       "AggStep",  "AggStep1", "AggValue",  "AggInverse",
                                       "AggFinal", "AggStep0"};
  return std::find(std::begin(kCalls), std::end(kCalls), opcode) != std::end(kCalls);
}

// P4 of a call reads "name(argument count)".
std::string FunctionName(const std::string& p4) {
  return sys::LowerAscii(p4.substr(0, p4.find('(')));
}

// SQLite's built-in functions that compute a value from their arguments
// alone and reach nothing outside the query.
bool IsAllowedFunction(const std::string& name) {
  static const std::set<std::string> kAllowed = {
      // core
      "abs", "char", "coalesce", "concat", "concat_ws", "format", "glob", "hex", "ifnull", "iif",
      "instr", "length", "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif",
      "octet_length", "printf", "quote", "random", "randomblob", "replace", "round", "rtrim",
      "sign", "soundex", "substr", "substring", "trim", "typeof", "unhex", "unicode", "unlikely",
      "upper", "zeroblob", "sqlite_version",
      // date and time
      "date", "time", "datetime", "julianday", "strftime", "unixepoch", "timediff", "current_date",
      "current_time", "current_timestamp",
      // aggregates and windows
      "avg", "count", "group_concat", "string_agg", "sum", "total", "row_number", "rank",
      "dense_rank", "percent_rank", "cume_dist", "ntile", "lag", "lead", "first_value",
      "last_value", "nth_value",
      // mathematics
      "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh",
      "degrees", "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power",
      "radians", "sin", "sinh", "sqrt", "tan", "tanh", "trunc",
      // JSON values (not the json_each and json_tree tables)
      "json", "json_array", "json_array_length", "json_extract", "json_insert", "json_object",
      "json_patch", "json_quote", "json_remove", "json_replace", "json_set", "json_type",
      "json_valid", "json_group_array", "json_group_object"};
  return kAllowed.count(name) != 0;
}

// Opcodes of a program that writes, changes the schema or the session, or
// opens a virtual table (the table functions of pragmas, extensions).
// Ephemeral tables of a plain query (sorting, DISTINCT, IN lists) are
// written with Insert and Delete too, so those are not refused; OpenWrite,
// which a write to a real table needs, is.
bool IsRefused(const std::string& opcode, const std::string& p2) {
  static const std::set<std::string> kRefused = {
      "OpenWrite",   "CreateBtree", "Destroy",     "Clear",        "DropTable", "DropIndex",
      "DropTrigger", "ParseSchema", "SqlExec",     "LoadAnalysis", "Vacuum",    "IncrVacuum",
      "AutoCommit",  "Savepoint",   "JournalMode", "Checkpoint",   "SetCookie", "VBegin",
      "VCreate",     "VDestroy",    "VOpen",       "VFilter",      "VUpdate",   "VRename",
      "VCheck",      "VInitIn",     "Expire"};
  if (opcode == "Transaction") return p2 != "0";  // P2 other than 0: a write transaction
  return kRefused.count(opcode) != 0;
}

std::string Refusal(const std::string& opcode) {
  if (opcode.rfind('V', 0) == 0 && opcode != "Vacuum") return "reads a virtual table";
  return "would change the store (" + opcode + ")";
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

void CheckSqliteStoreText(const std::vector<Token>& tokens) {
  for (const Token& token : tokens) {
    if (token.kind != TokenKind::Word && token.kind != TokenKind::QuotedName) continue;
    // A quoted name is never a statement's keyword, but it can name a
    // function or a table function.
    const std::string word = sys::UpperAscii(NameText(token));
    const bool keyword =
        token.kind == TokenKind::Word && (word == "ATTACH" || word == "DETACH" || word == "PRAGMA");
    if (keyword || word.rfind("PRAGMA_", 0) == 0 || word == "LOAD_EXTENSION") {
      throw OracleError("The report store does not allow " + word + " in a query");
    }
  }
}

void CheckSqliteProgram(OdbcConnection& connection, const std::string& sql, size_t marker_count) {
  const std::vector<std::optional<std::string>> nulls(marker_count);
  for (const auto& row : connection.Run("EXPLAIN " + sql, nulls)) {
    if (row.size() < kExplainColumns) throw OracleError("The report store cannot check the query");
    const std::string& opcode = row[kOpcodeColumn];
    if (IsFunctionCall(opcode)) {
      const std::string name = FunctionName(row[kP4Column]);
      if (!IsAllowedFunction(name)) {
        throw OracleError("The report store does not allow the function " + name + " in a query");
      }
    } else if (IsRefused(opcode, row[kP2Column])) {
      throw OracleError("The report store does not allow a query that " + Refusal(opcode));
    }
  }
}

}  // namespace kavrelin::oracle
