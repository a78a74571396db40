/*
 * Runs a query over ODBC and offers its rows as a data set with named, typed fields. Open goes
 * through Execute: RunStatement checks, binds and runs the text, BuildFields marks the columns
 * that are needed, PlanColumns decides how to read them, and FetchRow stores rows, so these steps
 * must keep that order. The Cursor holds the state of one opening: the statement, the row block,
 * the stored rows and the current position. Next serves stored rows first and fetches only past
 * the last of them. A statement dropped by StopFetching is run again by Resume when another row is
 * wanted.
 */
#include "platform/oracle/oracle_dataset.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/oracle/column_type.h"
#include "platform/oracle/dataset_cursor.h"
#include "platform/oracle/field_value.h"
#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/odbc_locale.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/oracle_session.h"
#include "platform/oracle/postgres_store_guard.h"
#include "platform/oracle/sql_lexer.h"
#include "platform/oracle/sqlite_column_types.h"
#include "platform/oracle/sqlite_literals.h"
#include "platform/oracle/sqlite_store_guard.h"
#include "platform/oracle/store_guard.h"
#include "platform/oracle/wait_cursor.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

// The longest string variable the layer binds, as declared by type 5.
constexpr int kLongestStringVariable = 4000;

// The Oracle server's error numbers for variables that do not match the text.
constexpr int kNotAllVariablesBound = 1008;
constexpr int kIllegalVariableName = 1036;

// Field names compare without regard to ASCII case, without allocating:
// reports look fields up by name for every row.
bool SameName(const std::string& left, const std::string& right) {
  return sys::EqualsIgnoringAsciiCase(left, right);
}

// Column names as Oracle gives them: upper case, and a repeated name
// followed by "_1", "_2", ... so that every field name is unique.
std::vector<std::string> FieldNamesOf(const std::vector<ColumnDescription>& columns) {
  std::vector<std::string> names;
  auto taken = [&names](const std::string& name) {
    for (const std::string& existing : names) {
      if (existing == name) return true;
    }
    return false;
  };
  for (const ColumnDescription& column : columns) {
    // Upper case comes before the test, so `id` and `ID` count as the same name. Columns id, ID,
    // id_1 give ID, ID_1 and ID_1_1: the third finds ID_1 already taken by the renamed second.
    std::string name = sys::UpperAscii(column.name);
    if (taken(name)) {
      std::string candidate;
      for (int suffix = 1; candidate.empty() || taken(candidate); ++suffix) {
        candidate = name;
        candidate += '_';
        candidate += std::to_string(suffix);
      }
      name = candidate;
    }
    names.push_back(name);
  }
  return names;
}

// Declared and used variables must be the same names, both ways, as the
// Oracle server of the old access layer required: a variable used but not
// declared would run unbound, and one declared but not used would leave the
// text unfiltered by it (a member's query that lists every member). Checked
// before anything runs.
void CheckVariablesMatch(const std::vector<std::string>& markers, const VariableList& variables) {
  for (const std::string& marker : markers) {
    if (variables.Find(marker) == nullptr) {
      throw OracleError("ORA-01008: not all variables bound (" + NormaliseVariableName(marker) +
                            " is used but not declared)",
                        kNotAllVariablesBound);
    }
  }
  for (int position = 0; position < variables.Count(); ++position) {
    // The markers are normalised for this comparison because the declared name is held in that
    // form. One match is enough, so a variable used at several markers passes.
    const std::string& name = variables.At(position).name;
    const bool used = std::any_of(
        markers.begin(), markers.end(),
        [&name](const std::string& marker) { return NormaliseVariableName(marker) == name; });
    if (!used) {
      throw OracleError(
          "ORA-01036: illegal variable name/number (" + name + " is declared but not used)",
          kIllegalVariableName);
    }
  }
}

// Binds each marker to the declared variable of its name.
void BindVariables(OdbcStatement& statement, const std::vector<std::string>& markers,
                   const VariableList& variables) {
  for (size_t index = 0; index < markers.size(); ++index) {
    // Find is dereferenced without a test: CheckVariablesMatch must have passed for the same
    // markers and variables. A name that stands at two markers is bound at both, so markers A, B,
    // A bind A at positions 1 and 3.
    const Variable& variable = *variables.Find(markers[index]);
    const int position = static_cast<int>(index) + 1;
    if (variable.type == VariableType::Integer) {
      statement.BindInteger(position, variable.integer);
    } else {
      statement.BindText(position, variable.text, kLongestStringVariable);
    }
  }
}

// The text a bound buffer holds before a value must be read again: a
// string column's declared length, room for any plain number or date.
size_t BoundCharacters(FieldType type, const ColumnDescription& column) {
  // These are buffer sizes in characters, not limits on the value. A string column described with
  // size 100 gets 100, one described with size 0 gets 64. Memo and blob columns do not come here,
  // as PlanColumns leaves them unbound.
  constexpr size_t kNumberCharacters = 40;
  constexpr size_t kDateCharacters = 32;
  constexpr size_t kUnknownLength = 64;
  switch (type) {
    case FieldType::Integer:
    case FieldType::Number:
      return kNumberCharacters;
    case FieldType::DateTime:
      return kDateCharacters;
    default:
      return column.size > 0 ? static_cast<size_t>(column.size) : kUnknownLength;
  }
}

}  // namespace

OracleDataSet::OracleDataSet(OracleSession& session, std::string name)
    : session_(session), name_(std::move(name)), cursor_(std::make_unique<Cursor>()) {
  session_.Attach(*this);
  // A change to the SQL text closes the data set, so stored rows and column fields do not outlive
  // the text they came from.
  sql_.SetOnChange([this] { Close(); });
}

OracleDataSet::~OracleDataSet() {
  // Close comes before Detach because it may still have to tell the session that a running
  // statement has ended.
  Close();
  session_.Detach(*this);
}

void OracleDataSet::DeleteVariables() { variables_.Clear(); }
void OracleDataSet::DeclareVariable(const std::string& name, VariableType type) {
  variables_.Declare(name, type);
}
void OracleDataSet::SetVariable(int position, const std::string& value) {
  variables_.Set(position, value);
}
void OracleDataSet::SetVariable(const std::string& name, const std::string& value) {
  variables_.Set(name, value);
}
void OracleDataSet::SetVariable(int position, int value) { variables_.Set(position, value); }
void OracleDataSet::SetVariable(const std::string& name, int value) { variables_.Set(name, value); }
int OracleDataSet::VariableCount() const { return variables_.Count(); }
std::string OracleDataSet::VariableName(int position) const { return variables_.At(position).name; }
std::optional<std::string> OracleDataSet::VariableText(int position) const {
  const Variable& variable = variables_.At(position);
  // An integer variable without a value gives nullopt, as distinct from "0"; one holding 7 gives
  // "7".
  if (variable.type == VariableType::Integer)
    return variable.integer ? std::optional<std::string>(std::to_string(*variable.integer))
                            : std::nullopt;
  return variable.text;
}

void OracleDataSet::DeclareField(const FieldDef& def) {
  // The list holds either declared fields or fields made from columns, not both. The first
  // declaration therefore drops those of an earlier open, and references to them end here. The
  // column index stays -1 until MatchDeclaredFields finds the column.
  if (declared_fields_.empty()) fields_.clear();  // column fields of an open without declarations
  declared_fields_.push_back(def);
  fields_.push_back(std::make_unique<Field>(*this, def, -1));
  fields_.back()->SetDeclared();
}

// A calculated field counts as a declaration, so one alone stops BuildFields from making fields
// out of the result's columns. MatchDeclaredFields skips it, as no column stands behind it.
void OracleDataSet::AddCalculatedField(const std::string& name, int size) {
  FieldDef def;
  def.name = name;
  def.type = FieldType::String;
  def.size = size;
  def.calculated = true;
  DeclareField(def);
}

void OracleDataSet::SetActive(bool active) {
  if (active) {
    Open();
  } else {
    Close();
  }
}

void OracleDataSet::Open() {
  if (active_) return;
  if (!session_.Connected()) throw OracleError("Not logged on");
  // active_ is set only after Execute has returned, so a failed open leaves the data set closed.
  // The handler replaces the cursor first, which releases a statement it may hold, and then
  // reports the end to the session. Declared fields stay for the next open.
  try {
    UnicodeConversionScope conversion;
    WaitCursorScope wait(wait_pointer_);
    Execute();
  } catch (...) {
    cursor_ = std::make_unique<Cursor>();
    if (declared_fields_.empty()) fields_.clear();
    session_.StatementEnded();
    throw;
  }
  active_ = true;
}

void OracleDataSet::Close() {
  if (!active_) return;
  // Read before anything changes: Fetching looks at both active_ and the cursor's statement, and
  // would give false after either of the next two lines. The session hears of the end only when a
  // statement was still open.
  const bool was_fetching = Fetching();
  active_ = false;
  cursor_ = std::make_unique<Cursor>();
  if (declared_fields_.empty()) fields_.clear();
  if (was_fetching) session_.StatementEnded();
}

std::unique_ptr<OdbcStatement> OracleDataSet::RunStatement(
    std::vector<ColumnDescription>& columns) {
  const Dialect dialect = session_.SessionDialect();
  // The guarded text has its variables replaced by `?`, and adapted.markers lists their names in
  // the order of the positions. Everything below uses this text and not sql_, so the plan check,
  // the probe and the query itself see the same statement.
  PositionalStatement adapted =
      GuardStatement(sql_.Text(), dialect, session_.Connection(), session_.ProgramCheck());
  CheckVariablesMatch(adapted.markers, variables_);
  session_.BeforeQuery();
  // In the transaction the statement runs in, with its own values: the plan
  // is then the one the server will run (postgres_store_guard.h).
  if (dialect == Dialect::PostgreSQL) {
    CheckPostgresPlan(session_.Connection(), adapted.sql, [&](OdbcStatement& explain) {
      BindVariables(explain, adapted.markers, variables_);
    });
  }
  auto statement = std::make_unique<OdbcStatement>(session_.Connection());
  // SQLite streams only a statement without parameters (see sqlite_literals.h).
  std::optional<std::string> with_literals;
  // When this yields no text, with_literals stays empty and the values are bound as parameters
  // after all. Reference fetching goes that way too. The later steps test with_literals to know
  // which form was prepared.
  if (dialect == Dialect::SQLite && !reference_fetch_ && !adapted.markers.empty()) {
    with_literals = SqliteTextWithLiterals(adapted, variables_, NarrowOdbcTextIsUtf8());
  }
  // The columns the driver cannot type (see sqlite_column_types.h), as it
  // describes them before any value is read.
  std::vector<int> untyped;
  std::vector<ColumnDescription> untyped_descriptions;
  if (dialect == Dialect::SQLite) {
    statement->Prepare(with_literals ? *with_literals : adapted.sql);
    for (int column = 1; column <= statement->ColumnCount(); ++column) {
      ColumnDescription description = statement->Describe(column);
      if (!SqliteTypesByValue(description)) continue;
      // Kept counting from 0, to index `columns` further down, while ODBC counts from 1: the third
      // column is stored as 2.
      untyped.push_back(column - 1);
      untyped_descriptions.push_back(std::move(description));
    }
  } else {
    statement->Prepare(adapted.sql);
  }
  std::vector<SqliteValueCounts> value_counts;
  // The probe runs as a statement of its own, before the main one is executed.
  if (!untyped.empty()) {
    value_counts = CountValueTypes(adapted, with_literals, statement->ColumnCount(), untyped);
  }
  // A text with literals has no markers left, so there is nothing to bind in it.
  if (!with_literals) BindVariables(*statement, adapted.markers, variables_);
  statement->Execute();
  columns.clear();
  const int column_count = statement->ColumnCount();
  // Described again after execution. For the untyped columns below, only the name is taken from
  // this description; the rest comes from the one made before any value was read, together with
  // the counts.
  for (int column = 1; column <= column_count; ++column)
    columns.push_back(statement->Describe(column));
  // value_counts is empty when there was nothing to probe or the probe gave no answer, and the
  // columns then stay as described. Otherwise it runs parallel to `untyped`, one entry for each
  // index.
  for (size_t index = 0; index < value_counts.size(); ++index) {
    const auto column = static_cast<size_t>(untyped[index]);
    if (column < columns.size()) {
      untyped_descriptions[index].name = columns[column].name;
      columns[column] = SqliteColumnTypedByValues(untyped_descriptions[index], value_counts[index]);
    }
  }
  return statement;
}

void OracleDataSet::Execute() {
  std::vector<ColumnDescription> columns;
  std::unique_ptr<OdbcStatement> statement = RunStatement(columns);
  const int column_count = static_cast<int>(columns.size());
  cursor_ = std::make_unique<Cursor>();
  // A statement without a result (DDL that the store refused to run, an
  // empty text) opens with no fields and no rows.
  if (column_count > 0) {
    cursor_->statement = std::move(statement);
  } else {
    statement.reset();
    session_.StatementEnded();
  }
  cursor_->rows = std::make_unique<RowStore>(column_count);
  cursor_->dates_as_text = session_.SessionDialect() == Dialect::SQLite;
  for (const ColumnDescription& column : columns) {
    ColumnReader reader;
    reader.type = ColumnTypeOf(column).type;
    // BuildFields turns this on for the columns that a field reads, and PlanColumns then marks the
    // rest Unread, so they cost no transfer.
    reader.needed = false;
    cursor_->columns.push_back(reader);
  }
  BuildFields(columns);
  PlanColumns(columns);
  if (query_all_records_) {
    // The loop's work is in its condition: FetchRow stores one row for each call until the result
    // ends.
    while (FetchRow()) {
    }
  } else {
    FetchRow();
  }
  cursor_->current = 0;
  cursor_->eof = !cursor_->HasRow();
  if (!cursor_->eof) RowChanged();
}

void OracleDataSet::BuildFields(const std::vector<ColumnDescription>& columns) {
  const std::vector<std::string> names = FieldNamesOf(columns);
  // With declared fields only the columns they name become needed; without them every column gets
  // a field and is read.
  if (!declared_fields_.empty()) {
    MatchDeclaredFields(columns, names);
    return;
  }
  fields_.clear();
  for (size_t index = 0; index < columns.size(); ++index) {
    ColumnType type = ColumnTypeOf(columns[index]);
    FieldDef def;
    def.name = names[index];
    def.type = type.type;
    def.size = type.size;
    def.required = !columns[index].nullable;
    fields_.push_back(std::make_unique<Field>(*this, def, static_cast<int>(index)));
    cursor_->columns[index].needed = true;
  }
}

void OracleDataSet::MatchDeclaredFields(const std::vector<ColumnDescription>& columns,
                                        const std::vector<std::string>& names) {
  for (const std::unique_ptr<Field>& field : fields_) {
    if (field->Calculated()) continue;
    // The search runs over the unique names, so the second of two ID columns is reached by
    // declaring ID_1. A declared field without a column stops the open.
    size_t index = 0;
    while (index < names.size() && !SameName(names[index], field->FieldName())) ++index;
    if (index == names.size()) throw OracleError("Field '" + field->FieldName() + "' not found");
    ColumnType type = ColumnTypeOf(columns[index]);
    if (!FieldTypeFits(field->DataType(), type.type)) {
      throw OracleError("Type mismatch for field '" + field->FieldName() + "', expecting: " +
                        FieldTypeName(field->DataType()) + " actual: " + FieldTypeName(type.type));
    }
    // The declared size is only ever reduced here: 200 over a column of 50 becomes 50, while 20
    // stays 20. A column size of 0 tells nothing and changes nothing.
    if (field->DataType() == FieldType::String && type.type == FieldType::String && type.size > 0 &&
        field->Size() > type.size) {
      field->SetSize(type.size);
    }
    field->SetColumnIndex(static_cast<int>(index));
    cursor_->columns[index].needed = true;
  }
}

void OracleDataSet::PlanColumns(const std::vector<ColumnDescription>& columns) {
  Cursor& cursor = *cursor_;
  cursor.reference = reference_fetch_;
  const Dialect dialect = session_.SessionDialect();
  // The SQLite driver hands over the UTF-8 it stores; PostgreSQL's converts
  // to the process's charset. Other drivers (Oracle's follows NLS_LANG) get
  // UTF-16.
  const bool narrow_is_utf8 =
      (dialect == Dialect::SQLite || dialect == Dialect::PostgreSQL) && NarrowOdbcTextIsUtf8();
  cursor.text_form = narrow_is_utf8 && !cursor.reference ? TextForm::Utf8 : TextForm::Wide;
  // A statement without a result has nothing to plan, and Execute has already released it.
  if (!cursor.statement) return;
  std::vector<BoundColumn> bound;
  size_t row_bytes = 0;
  bool unbound = false;
  for (size_t index = 0; index < cursor.columns.size(); ++index) {
    ColumnReader& reader = cursor.columns[index];
    if (!reader.needed) {
      reader.source = ColumnSource::Unread;
      continue;
    }
    // Long values have no useful upper size for a bound buffer, so they are read one at a time.
    // `unbound` passes this on to RowsFor, which must know that SQLGetData will be used beside the
    // block.
    if (cursor.reference || reader.type == FieldType::Memo || reader.type == FieldType::Blob) {
      reader.source = ColumnSource::GetData;
      unbound = true;
      continue;
    }
    BoundColumn column;
    column.column = static_cast<int>(index) + 1;
    column.form = reader.type == FieldType::DateTime && !cursor.dates_as_text ? BoundForm::Timestamp
                                                                              : BoundForm::Text;
    column.characters = BoundCharacters(reader.type, columns[index]);
    column.ascii = reader.type != FieldType::String;
    reader.source = ColumnSource::Bound;
    // The binding is the place among the bound columns, not the column number. For String, Memo,
    // Number the bindings are 0 and 1, for ODBC columns 1 and 3.
    reader.binding = bound.size();
    bound.push_back(column);
    row_bytes += OdbcRowBlock::BytesPerRow(column, cursor.text_form);
  }
  // Bound columns only on the drivers whose re-reading of a long value the
  // tests have shown (SQLite's and psqlODBC); another driver (Oracle's)
  // reads value by value, as it always has.
  const bool bound_drivers = dialect == Dialect::SQLite || dialect == Dialect::PostgreSQL;
  const CursorReading reading =
      query_all_records_ ? CursorReading::AllRows : CursorReading::OnDemand;
  const int rows = bound.empty() || cursor.reference || !bound_drivers
                       ? 0
                       : OdbcRowBlock::RowsFor(*cursor.statement, row_bytes, unbound, reading);
  // No block is to be used, so the columns planned as Bound fall back to SQLGetData. Without this
  // FetchRow would read them from a block that does not exist. Unread columns keep their mark.
  if (rows == 0) {
    for (ColumnReader& reader : cursor.columns) {
      if (reader.source == ColumnSource::Bound) reader.source = ColumnSource::GetData;
    }
    return;
  }
  cursor.block = std::make_unique<OdbcRowBlock>(*cursor.statement, bound, cursor.text_form, rows);
  cursor.block_row = 0;
}

std::vector<SqliteValueCounts> OracleDataSet::CountValueTypes(
    const PositionalStatement& adapted, const std::optional<std::string>& with_literals,
    int column_count, const std::vector<int>& columns) {
  std::vector<SqliteValueCounts> counts;
  try {
    OdbcStatement probe(session_.Connection());
    probe.Prepare(
        SqliteValueTypesProbe(with_literals ? *with_literals : adapted.sql, column_count, columns));
    if (!with_literals) BindVariables(probe, adapted.markers, variables_);
    probe.Execute();
    // No row means no counts at all, and the caller then leaves the descriptions unchanged.
    if (!probe.Fetch()) return {};
    std::string text;
    const auto count = [&probe, &text](int column) {
      // A null count is taken as 0. The number is read as text through strtod, so a form such as
      // "12.0" also gives 12.
      if (!probe.GetText(column, text)) return 0LL;
      return static_cast<long long>(std::strtod(text.c_str(), nullptr));
    };
    // The probe returns five counts for each untyped column, side by side. For two columns the
    // first takes results 1 to 5 and the second 6 to 10. The order of the reads below must match
    // the probe's, and it satisfies GetText's rule of increasing columns.
    int column = 1;
    for (size_t index = 0; index < columns.size(); ++index) {
      SqliteValueCounts value_counts;
      value_counts.values = count(column++);
      value_counts.integers = count(column++);
      value_counts.reals = count(column++);
      value_counts.dates = count(column++);
      value_counts.blobs = count(column++);
      counts.push_back(value_counts);
    }
    probe.CloseCursor();
  } catch (const QueryTimeLimitError&) {
    throw;  // the time the probe took was the query's: it stops the query too
  } catch (const OracleError&) {
    counts.clear();  // a text that cannot be wrapped: its columns stay as described
  }
  return counts;
}

bool OracleDataSet::AdvanceRow(int& row) {
  Cursor& cursor = *cursor_;
  // A missing statement means one of two things: the result has ended, which gives false from now
  // on, or StopFetching dropped it, which `stopped` tells and Resume undoes.
  if (!cursor.statement && cursor.stopped) Resume();
  if (!cursor.statement) return false;
  row = 0;
  if (cursor.block) {
    // With a block of 100 rows, block_row hands out 0 to 99, and at 100 the next set is fetched.
    // At the end the block goes before the statement, since it was built on that statement.
    if (cursor.block_row >= cursor.block->Rows()) {
      if (!cursor.block->Fetch()) {
        cursor.block.reset();
        cursor.statement.reset();
        session_.StatementEnded();
        return false;
      }
      cursor.block_row = 0;
    }
    row = cursor.block_row++;
  } else if (!cursor.statement->Fetch()) {
    cursor.statement.reset();
    session_.StatementEnded();
    return false;
  }
  return true;
}

// Stored rows and the current position stay, so reading goes on from memory until Next needs a row
// that is not held. The session is not called from here, unlike where Close or the end of the rows
// drops the statement.
void OracleDataSet::StopFetching() noexcept {
  if (!Fetching()) return;
  cursor_->block.reset();
  cursor_->statement.reset();
  cursor_->stopped = true;
}

void OracleDataSet::Resume() {
  Cursor& cursor = *cursor_;
  // Cleared first because AdvanceRow is called below: if the new result ends early, a flag still
  // set would start another Resume from inside this one.
  cursor.stopped = false;
  std::vector<ColumnDescription> columns;
  try {
    cursor.statement = RunStatement(columns);  // under Next's conversion and wait scopes
  } catch (...) {
    session_.StatementEnded();
    throw;
  }
  // The stored rows and the fields depend on the number of columns and their types, so both must
  // be as before; names and sizes are not compared.
  bool same = columns.size() == cursor.columns.size();
  for (size_t index = 0; same && index < columns.size(); ++index)
    same = ColumnTypeOf(columns[index]).type == cursor.columns[index].type;
  if (!same) {
    cursor.statement.reset();
    session_.StatementEnded();
    throw OracleError("The columns of " + name_ + " changed while its rows were read");
  }
  PlanColumns(columns);
  // The rows already held are passed over; a result that is shorter now
  // simply ends.
  int row = 0;
  // With 30 rows held, 30 are passed over without being stored, and the caller's AdvanceRow then
  // gives the 31st.
  for (int skipped = 0; skipped < cursor.rows->RowCount(); ++skipped) {
    if (!AdvanceRow(row)) return;
  }
}

bool OracleDataSet::FetchRow() {
  Cursor& cursor = *cursor_;
  int row = 0;
  if (!AdvanceRow(row)) return false;
  RowStore& rows = *cursor.rows;
  // Each column adds exactly one entry to the row, a null for an unread one too, so the column
  // index stays valid in the RowStore. Going upwards also keeps to the order that the statement's
  // reading methods ask for.
  for (size_t index = 0; index < cursor.columns.size(); ++index) {
    const ColumnReader& reader = cursor.columns[index];
    const int column = static_cast<int>(index) + 1;
    std::string_view text;
    SQL_TIMESTAMP_STRUCT timestamp{};
    char formatted[kDateTimeCapacity];
    if (reader.source == ColumnSource::Unread) {
      rows.AddNull();
    } else if (reader.source == ColumnSource::Bound) {
      const bool is_timestamp = reader.type == FieldType::DateTime && !cursor.dates_as_text;
      if (is_timestamp ? !cursor.block->Timestamp(row, reader.binding, timestamp)
                       : !cursor.block->Text(row, reader.binding, text)) {
        rows.AddNull();
      } else if (is_timestamp) {
        rows.AddValue(std::string_view(formatted, FormatDateTimeTo(timestamp, formatted)));
      } else {
        StoreValue(reader.type, text);
      }
    } else {
      // The fetch brought in a whole set of rows, so the statement must be placed on this one
      // before SQLGetData reads from it.
      if (cursor.block) cursor.block->Position(row);
      if (reader.type == FieldType::Blob) {
        // A blob above largest_blob_ is stored as its first largest_blob_ + 1 bytes, so its length
        // still shows that it went over the limit.
        if (cursor.statement->GetBinary(column, cursor.scratch, largest_blob_)) {
          rows.AddValue(cursor.scratch);
        } else {
          rows.AddNull();
        }
      } else if (reader.type == FieldType::DateTime && !cursor.dates_as_text) {
        if (cursor.statement->GetTimestamp(column, timestamp)) {
          rows.AddValue(FormatDateTime(timestamp));
        } else {
          rows.AddNull();
        }
      } else if (cursor.text_form == TextForm::Utf8 && reader.type == FieldType::Memo &&
                 !cursor.reference) {
        StoreLongText(column);
      } else if (cursor.text_form == TextForm::Utf8) {
        // The view lasts only until the next read, so it is stored before the loop goes on to
        // another column.
        if (cursor.statement->GetUtf8View(column, text)) {
          StoreValue(reader.type, text);
        } else {
          rows.AddNull();
        }
      } else if (cursor.statement->GetText(column, cursor.scratch, cursor.text_form)) {
        StoreValue(reader.type, cursor.scratch);
      } else {
        rows.AddNull();
      }
    }
  }
  rows.EndRow();
  return true;
}

void OracleDataSet::StoreLongText(int column) {
  Cursor& cursor = *cursor_;
  RowStore& rows = *cursor.rows;
  size_t length = 0;
  // The driver writes straight into the RowStore's memory. When the value needs more room, the
  // callback is asked again and keeps the bytes already written.
  const bool read = cursor.statement->GetUtf8Into(
      column, [&rows](size_t size, size_t keep) { return rows.ValueRoom(size, keep); }, length);
  if (!read) {
    rows.AddNull();
    return;
  }
  // Checked where it was written; a repaired text replaces it there.
  const std::string_view written(rows.ValueRoom(length, length), length);
  const std::string_view checked = WellFormedUtf8(written, cursor.checked);
  // The same address means that the text needed no repair: its bytes are already in place and only
  // the length has to be recorded. Otherwise the repaired copy in cursor.checked is stored.
  if (checked.data() == written.data()) {
    rows.AddWritten(length);
  } else {
    rows.AddValue(checked);
  }
}

void OracleDataSet::StoreValue(FieldType type, std::string_view text) {
  Cursor& cursor = *cursor_;
  // Reference fetching converts through plain strings. It needs no UTF-8 check, as PlanColumns
  // gives it the wide form, which is converted on reading.
  if (cursor.reference) {
    std::string value(text);
    if (type == FieldType::DateTime) value = NormaliseDateText(value);
    if (type == FieldType::Integer || type == FieldType::Number) value = PlainNumber(value);
    if (type == FieldType::String && trim_string_fields_) TrimTrailingBlanks(value);
    cursor.rows->AddValue(value);
    return;
  }
  // Narrow text comes as the driver gave it: a value already in its form
  // is ASCII and needs no check, any other is checked before it is read.
  const bool unchecked = cursor.text_form == TextForm::Utf8;
  std::string_view formed;
  if (type == FieldType::DateTime) {
    // The quick test comes first, and only a text that fails it pays for the UTF-8 check and the
    // full conversion. `formed` and the later views may point into the cursor's buffers, so the
    // value is stored before another one is converted.
    if (NormaliseCanonicalDateText(text, formed, cursor.converted)) {
      text = formed;
    } else {
      if (unchecked) text = WellFormedUtf8(text, cursor.checked);
      text = NormaliseDateTextView(text, cursor.converted);
    }
  } else if (type == FieldType::Integer || type == FieldType::Number) {
    if (PlainNumberIfPrefix(text, formed)) {
      text = formed;
    } else {
      if (unchecked) text = WellFormedUtf8(text, cursor.checked);
      text = PlainNumberView(text, cursor.converted);
    }
  } else {
    if (unchecked) text = WellFormedUtf8(text, cursor.checked);
    // Only String values are trimmed; memo text keeps its trailing blanks.
    if (type == FieldType::String && trim_string_fields_) text = WithoutTrailingBlanks(text);
  }
  cursor.rows->AddValue(text);
}

void OracleDataSet::RowChanged() {
  // Calculated values belong to one row. They are cleared before the handler runs, so a field it
  // does not set cannot show the previous row's value.
  cursor_->calculated.clear();
  if (OnCalcFields) OnCalcFields(*this);
}

bool OracleDataSet::Fetching() const { return active_ && cursor_->statement != nullptr; }

// Counts the rows stored so far, not the size of the result: after an open on demand it is 1 when
// there is any row, and it grows with Next.
int OracleDataSet::RecordCount() const { return active_ ? cursor_->rows->RowCount() : 0; }

void OracleDataSet::First() {
  if (!active_) return;
  // Goes back within the stored rows without running the query again; Next then replays them
  // before it fetches more.
  cursor_->current = 0;
  cursor_->eof = !cursor_->HasRow();
  if (!cursor_->eof) RowChanged();
}

void OracleDataSet::Next() {
  if (!active_ || cursor_->eof) return;
  // With 3 rows stored, Next from row 1 moves to row 2 in memory, but from row 2 it must fetch, as
  // 2 + 1 is not below 3. The scopes cover that fetch because it may also run the whole statement
  // again through Resume.
  bool fetched = cursor_->current + 1 < cursor_->rows->RowCount();
  if (!fetched) {
    UnicodeConversionScope conversion;
    WaitCursorScope wait(wait_pointer_);
    fetched = FetchRow();
  }
  if (!fetched) {
    // The position stays on the last row, so its values can still be read once Eof is true.
    cursor_->eof = true;
    return;
  }
  ++cursor_->current;
  RowChanged();
}

bool OracleDataSet::Eof() const { return !active_ || cursor_->eof; }

int OracleDataSet::FieldCount() const { return static_cast<int>(fields_.size()); }

Field& OracleDataSet::Fields(int index) {
  if (index < 0 || index >= FieldCount()) {
    throw OracleError("Field index " + std::to_string(index) + " out of range");
  }
  return *fields_[static_cast<size_t>(index)];
}

Field& OracleDataSet::FieldByName(const std::string& name) {
  Field* field = FindField(name);
  if (field == nullptr) throw OracleError("Field '" + name + "' not found");
  return *field;
}

Field* OracleDataSet::FindField(const std::string& name) {
  // Returns the first match, or null, which FieldByName turns into an error. The pointer is valid
  // only while the field list stands: closing a data set without declared fields empties it.
  for (const std::unique_ptr<Field>& field : fields_) {
    if (SameName(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

// The constructor creates a cursor, and Open and Close put a new one in place of the old, so there
// is one to return on a closed data set too. The reference must not be kept across either call.
OracleDataSet::Cursor& OracleDataSet::CurrentCursor() { return *cursor_; }

}  // namespace kavrelin::oracle
