// OracleDataSet: a query dataset on an OracleSession. It has an SQL text with
// named bind variables (:KURUMNO), declared variables, declared and
// calculated fields, and the rows of its last open, read through a cursor.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/oracle/dialect.h"
#include "platform/oracle/field.h"
#include "platform/oracle/string_list.h"
#include "platform/oracle/variable_list.h"

namespace kavrelin::oracle {

class OracleSession;
class OdbcStatement;
struct PositionalStatement;
struct ColumnDescription;
struct SqliteValueCounts;

// The variable types callers declare, with the access layer's type codes.
enum class VariableType { Integer = 3, String = 5 };

// The distinct variable names of an SQL text, upper-cased, without colon, in
// order of first occurrence, read with the dialect's lexer: strings, quoted
// names and comments are skipped. Throws OracleError for an unterminated
// string, name or comment.
std::vector<std::string> FindVariables(const std::string& sql, Dialect dialect = Dialect::Oracle);

class OracleDataSet {
 public:
  OracleDataSet(OracleSession& session, std::string name);
  ~OracleDataSet();
  OracleDataSet(const OracleDataSet&) = delete;
  OracleDataSet& operator=(const OracleDataSet&) = delete;

  const std::string& Name() const { return name_; }
  OracleSession& Session() { return session_; }

  // The SQL text. Changing it closes the dataset; variables stay declared.
  StringList& SQL() { return sql_; }
  const StringList& SQL() const { return sql_; }

  // Variables. Names are normalised: upper-cased, colon-prefixed.
  void DeleteVariables();
  void DeclareVariable(const std::string& name, VariableType type);
  void SetVariable(int position, const std::string& value);
  void SetVariable(const std::string& name, const std::string& value);
  void SetVariable(int position, int value);
  void SetVariable(const std::string& name, int value);
  int VariableCount() const;
  std::string VariableName(int position) const;  // with the colon
  // The value set on a variable as text; none when it has no value.
  std::optional<std::string> VariableText(int position) const;

  // Declared fields, checked at open against the query's columns. Without
  // any, the fields are the query's columns.
  void DeclareField(const FieldDef& def);
  void AddCalculatedField(const std::string& name, int size);

  // Fetch mode: all rows at open (the default), or on demand.
  bool QueryAllRecords() const { return query_all_records_; }
  void SetQueryAllRecords(bool value) { query_all_records_ = value; }
  bool TrimStringFields() const { return trim_string_fields_; }
  void SetTrimStringFields(bool value) { trim_string_fields_ = value; }
  // Open and fetch through the reference path: variables bound as
  // parameters, every value read alone with SQLGetData as UTF-16 and put
  // into its form by the general conversions. Off (the default), values
  // come in the cheapest form that gives the same text: bound buffers
  // holding blocks of rows, UTF-8 where the driver gives it, values already
  // in their form kept as they are, and on SQLite variables written into the
  // text as literals, so that the result streams. The reference path is
  // what the fast one is checked against. Takes effect at open.
  void SetReferenceFetch(bool value) { reference_fetch_ = value; }
  // A BLOB value longer than `bytes` is read only as far as its first
  // bytes + 1 (the dataset of a reader that refuses values past a size).
  void SetLargestBlob(size_t bytes) { largest_blob_ = bytes; }
  // Show the SQL-wait pointer while statements run (a no-op off Windows).
  void SetWaitPointer(bool value) { wait_pointer_ = value; }

  // Fills the calculated fields of every row brought into the dataset.
  std::function<void(OracleDataSet&)> OnCalcFields;

  // Open and close do nothing when already in that state. Open binds every
  // declared variable by name and runs the statement; it throws OracleError
  // ("Not logged on", a driver message, a field check).
  void Open();
  void Close();
  bool Active() const { return active_; }
  // Open with rows still to fetch from the server (an on-demand dataset).
  bool Fetching() const;
  // Frees the server's statement of a dataset still fetching and keeps the
  // rows read so far: the session holds no cursor between report runs.
  // Reading past those rows runs the query again with the same variables
  // and goes on after as many rows as are held.
  void StopFetching() noexcept;
  void SetActive(bool active);

  // Rows fetched so far.
  int RecordCount() const;
  void First();
  void Next();
  bool Eof() const;

  // Declared fields are the same objects for the dataset's lifetime; the
  // fields of a dataset without declarations live from open to close.
  int FieldCount() const;
  Field& Fields(int index);
  // Case ignored. FieldByName throws "Field 'X' not found"; FindField
  // returns null.
  Field& FieldByName(const std::string& name);
  Field* FindField(const std::string& name);

  // Used by Field to reach the current row.
  struct Cursor;
  Cursor& CurrentCursor();

 private:
  void Execute();
  // Adapts, checks and runs the text with the variables bound; the columns
  // as the driver describes them.
  std::unique_ptr<OdbcStatement> RunStatement(std::vector<ColumnDescription>& columns);
  // Runs the query of a stopped dataset again and skips the rows it holds.
  void Resume();
  // Moves to the statement's next row (row: its index in the block); false
  // at the end of the rows, where the statement is gone.
  bool AdvanceRow(int& row);
  void BuildFields(const std::vector<ColumnDescription>& columns);
  void MatchDeclaredFields(const std::vector<ColumnDescription>& columns,
                           const std::vector<std::string>& names);
  // SQLite: the kinds of the values of `columns` (0-based) over the whole
  // result (see sqlite_column_types.h); empty when the text cannot be so
  // read.
  std::vector<SqliteValueCounts> CountValueTypes(const PositionalStatement& adapted,
                                                 const std::optional<std::string>& with_literals,
                                                 int column_count, const std::vector<int>& columns);
  // Decides how each column is read and binds the row block.
  void PlanColumns(const std::vector<ColumnDescription>& columns);
  // Fetches one more row into the cursor; false at the end of the rows.
  bool FetchRow();
  void StoreValue(FieldType type, std::string_view text);
  // A long text column of the current row, read straight into the rows.
  void StoreLongText(int column);
  // Loads the current row: calculated fields are computed here.
  void RowChanged();

  OracleSession& session_;
  std::string name_;
  StringList sql_;
  VariableList variables_;
  std::vector<FieldDef> declared_fields_;
  std::vector<std::unique_ptr<Field>> fields_;
  bool query_all_records_ = true;
  bool trim_string_fields_ = true;
  bool wait_pointer_ = false;
  bool reference_fetch_ = false;
  size_t largest_blob_ = std::string::npos;
  bool active_ = false;
  std::unique_ptr<Cursor> cursor_;
};

}  // namespace kavrelin::oracle
