#include "platform/oracle/sqlite_store_guard.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/odbc_locale.h"
#include "platform/oracle/odbc_statement.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/sql_lexer.h"
#include "platform/oracle/store_folder.h"
#include "platform/sys/ascii_case.h"
#include "platform/sys/user_wait.h"

namespace kavrelin::oracle {
namespace {

// The schemas of the connection and their files (seq, name, file), from the
// layer's own PRAGMA (datasets may not run one).
std::vector<std::vector<std::string>> DatabaseList(OdbcConnection& connection) {
  return connection.Run("PRAGMA database_list");
}

std::string MainDatabaseFile(OdbcConnection& connection) {
  for (const auto& row : DatabaseList(connection)) {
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

// Without URI support the driver would have created a file named
// "file:..." instead of opening one read-only; the attached path tells the
// two apart. Throws OracleError naming the first schema so attached.
void CheckAttachedReadOnly(OdbcConnection& connection,
                           const std::vector<std::pair<std::string, std::string>>& attached) {
  const std::vector<std::vector<std::string>> list = DatabaseList(connection);
  for (const auto& [schema, path] : attached) {
    std::string file;
    for (const auto& row : list) {
      if (row.size() >= 3 && row[1] == schema) file = row[2];
    }
    if (file.find("?mode=") != std::string::npos || file.rfind("file:", 0) == 0) {
      throw OracleError("The store file " + path + " cannot be attached read-only");
    }
  }
}

// A quoted name's text without its quotes (doubled quotes are kept: no
// refused word holds one).
std::string NameText(const Token& token) {
  if (token.kind != TokenKind::QuotedName || token.text.size() < 2) return token.text;
  return token.text.substr(1, token.text.size() - 2);
}

// The page cache of the report account's own file: the largest template
// (8 MiB) and the pages around it (negative: in KiB, whatever the page size).
constexpr const char* kCacheKibibytes = "-12288";

// EXPLAIN's columns (from 1): addr, opcode, p1, p2, p3, p4, p5, comment.
constexpr int kOpcodeColumn = 2;
constexpr int kP2Column = 4;
constexpr int kP4Column = 6;

bool IsFunctionCall(std::string_view opcode) {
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
  static const std::set<std::string, std::less<>> kAllowed = {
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
bool IsRefused(std::string_view opcode) {
  static const std::set<std::string, std::less<>> kRefused = {
      "OpenWrite",   "CreateBtree", "Destroy",     "Clear",        "DropTable", "DropIndex",
      "DropTrigger", "ParseSchema", "SqlExec",     "LoadAnalysis", "Vacuum",    "IncrVacuum",
      "AutoCommit",  "Savepoint",   "JournalMode", "Checkpoint",   "SetCookie", "VBegin",
      "VCreate",     "VDestroy",    "VOpen",       "VFilter",      "VUpdate",   "VRename",
      "VCheck",      "VInitIn",     "Expire"};
  return kRefused.count(opcode) != 0;
}

// The most texts a session remembers; beyond it they are all forgotten.
constexpr size_t kMaxPassedTexts = 256;

// The layer's schema list, one line per schema (seq, name, file).
constexpr const char* kSchemaListColumn =
    "(SELECT group_concat(seq || char(9) || name || char(9) || file, char(10)) "
    "FROM pragma_database_list)";

// The quoted names of the schemas of a list.
std::vector<std::string> SchemaNames(const std::string& schemas) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < schemas.size()) {
    size_t end = schemas.find('\n', start);
    if (end == std::string::npos) end = schemas.size();
    const std::string line = schemas.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find('\t');
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second != std::string::npos)
      names.push_back(QuotedIdentifier(line.substr(first + 1, second - first - 1)));
  }
  return names;
}

// Column 1 the schema list; then per schema the size of its table of
// definitions, whose reading makes SQLite compare the schema's cookie with
// the file's and load the schema again where they differ.
std::string SchemaRefreshQuery(const std::vector<std::string>& names) {
  std::string query = std::string("SELECT ") + kSchemaListColumn;
  for (const std::string& name : names)
    query += ", (SELECT count(*) FROM " + name + ".sqlite_master)";
  return query;
}

std::string Refusal(std::string_view opcode) {
  if (opcode.rfind('V', 0) == 0 && opcode != "Vacuum") return "reads a virtual table";
  return "would change the store (" + std::string(opcode) + ")";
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
  // The first file is checked alone, so that a driver without URI support
  // creates no more than one stray file; the others once all are attached.
  std::vector<std::pair<std::string, std::string>> attached;
  for (const std::string& name : ListStoreFiles(folder)) {
    const std::string schema = name.substr(0, name.size() - 3);
    // SQLite's own schema names cannot be taken by a file.
    if (sys::UpperAscii(schema) == "MAIN" || sys::UpperAscii(schema) == "TEMP" || schema.empty())
      continue;
    std::string path = folder;
    path += separator;
    path += name;
    connection.Run("ATTACH DATABASE ? AS " + QuotedIdentifier(schema), {ReadOnlyUri(path)});
    attached.emplace_back(schema, path);
    if (attached.size() == 1) CheckAttachedReadOnly(connection, attached);
  }
  if (attached.size() > 1) CheckAttachedReadOnly(connection, attached);
  // SQLite's page cache holds 2 MiB of a schema by default, less than a long
  // template, which was then read again from the file page by page at every
  // read. The report account's own file (the definitions and templates,
  // as main and under its stem) gets a larger one; the members' data keeps
  // the default, where a larger cache would only hold what a long list read.
  connection.Run(std::string("PRAGMA main.cache_size = ") + kCacheKibibytes);
  for (const auto& [schema, path] : attached) {
    if (path == main_file)
      connection.Run("PRAGMA " + QuotedIdentifier(schema) + ".cache_size = " + kCacheKibibytes);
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
  OdbcStatement statement(connection);
  statement.Prepare("EXPLAIN " + sql);
  for (size_t index = 0; index < marker_count; ++index)
    statement.BindText(static_cast<int>(index) + 1, std::nullopt, 0);
  statement.Execute();
  // Without result columns there is no program to read.
  const int columns = statement.ColumnCount();
  // Only the columns a row's opcode calls for are read. Opcodes are ASCII;
  // the driver's narrow text is read where it is UTF-8 (so a function name
  // arrives whole), UTF-16 elsewhere.
  const TextForm form = NarrowOdbcTextIsUtf8() ? TextForm::Utf8 : TextForm::Wide;
  std::string opcode;
  std::string operand;
  while (columns > 0 && statement.Fetch()) {
    if (columns <= kP4Column) throw OracleError("The report store cannot check the query");
    if (!statement.GetText(kOpcodeColumn, opcode, form)) continue;
    if (IsFunctionCall(opcode)) {
      if (!statement.GetText(kP4Column, operand, form)) operand.clear();
      const std::string name = FunctionName(operand);
      if (!IsAllowedFunction(name)) {
        throw OracleError("The report store does not allow the function " + name + " in a query");
      }
    } else if (opcode == "Transaction") {
      // P2 other than 0: a write transaction.
      if (!statement.GetText(kP2Column, operand, form)) operand.clear();
      if (operand != "0")
        throw OracleError("The report store does not allow a query that " + Refusal(opcode));
    } else if (IsRefused(opcode)) {
      throw OracleError("The report store does not allow a query that " + Refusal(opcode));
    }
  }
}

namespace {

// The first row of a prepared statement, run again; its cursor is closed
// whatever happens, so that no read transaction stays open.
std::vector<std::string> RunAgain(OdbcStatement& statement) {
  struct CursorCloser {
    OdbcStatement& statement;
    ~CursorCloser() { statement.CloseCursor(); }
  } closer{statement};
  statement.Execute();
  std::vector<std::string> row;
  const int columns = statement.ColumnCount();
  std::string value;
  while (columns > 0 && statement.Fetch()) {
    if (!row.empty()) continue;
    for (int column = 1; column <= columns; ++column) {
      if (!statement.GetText(column, value)) value.clear();
      row.push_back(value);
    }
  }
  return row;
}

std::unique_ptr<OdbcStatement> Prepared(OdbcConnection& connection, const std::string& sql) {
  auto statement = std::make_unique<OdbcStatement>(connection);
  statement->Prepare(sql);
  return statement;
}

}  // namespace

SqliteProgramCheck::SqliteProgramCheck() = default;
SqliteProgramCheck::~SqliteProgramCheck() = default;

std::string SqliteProgramCheck::ReadSchemaState(OdbcConnection& connection) {
  // The cookies are read before the refresh: a schema changed in between is
  // then loaded newer than its cookie here says, so the next open finds the
  // cookie changed and checks again; never the other way round. A list that
  // changed (a schema attached or gone) or a failed run makes the
  // statements again.
  if (connection_ != &connection) Clear();
  connection_ = &connection;
  std::string failure;  // the driver's last refusal, for the error
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::string state;
    std::vector<std::string> row;
    try {
      for (const auto& read : cookie_reads_) {
        const std::vector<std::string> cookie = RunAgain(*read);
        if (!cookie.empty()) state += cookie[0];
        state += '\n';
      }
      if (!refresh_) refresh_ = Prepared(connection, SchemaRefreshQuery(SchemaNames(schemas_)));
      row = RunAgain(*refresh_);
    } catch (const OracleError& error) {
      if (attempt == 3) throw;
      failure = error.what();
      schemas_.clear();
      cookie_reads_.clear();
      refresh_.reset();
      continue;
    }
    if (row.empty()) break;
    if (row[0] != schemas_ || cookie_reads_.empty()) {
      schemas_ = row[0];
      cookie_reads_.clear();
      refresh_.reset();
      for (const std::string& name : SchemaNames(schemas_))
        cookie_reads_.push_back(Prepared(connection, "PRAGMA " + name + ".schema_version"));
      continue;
    }
    return schemas_ + '\n' + state;
  }
  throw OracleError("The report store cannot check the query" +
                    (failure.empty() ? std::string() : ": " + failure));
}

void SqliteProgramCheck::Check(OdbcConnection& connection, const std::string& sql,
                               size_t marker_count) {
  if (!state_read_ || read_at_wait_ != sys::UserWaits() || connection_ != &connection) {
    const std::string state = ReadSchemaState(connection);
    state_read_ = true;
    read_at_wait_ = sys::UserWaits();
    if (state != state_) {
      passed_.clear();
      state_ = state;
    }
  }
  std::string key = std::to_string(marker_count);
  key += '\n';
  key += sql;
  if (passed_.count(key) != 0) return;
  CheckSqliteProgram(connection, sql, marker_count);
  if (passed_.size() >= kMaxPassedTexts) passed_.clear();
  passed_.insert(std::move(key));
}

void SqliteProgramCheck::NewRun() { state_read_ = false; }

void SqliteProgramCheck::Clear() {
  state_read_ = false;
  state_.clear();
  schemas_.clear();
  cookie_reads_.clear();
  refresh_.reset();
  connection_ = nullptr;
  passed_.clear();
}

}  // namespace kavrelin::oracle
