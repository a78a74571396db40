/*
 * Runs one SQL statement through ODBC, from preparing it and binding its parameters to fetching
 * rows and reading single values as text, dates or bytes. The expected order is Prepare, the Bind
 * calls, Execute, then Fetch and the Get calls for the current row. Execution and fetches draw on
 * one time budget, kept in spent_ and enforced by the connection's watchdog. Failures pass through
 * Fail, which turns the driver's diagnostics into an OracleError, or into a QueryTimeLimitError
 * when the limit was the cause. Text of unknown length goes through ReadWhole, which grows the
 * caller's memory piece by piece.
 */
#include "platform/oracle/odbc_statement.h"

#include <algorithm>

#include "platform/oracle/odbc_connection.h"
#include "platform/oracle/odbc_diagnostics.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/query_watchdog.h"

namespace kavrelin::oracle {
namespace {

// The first read of a value; a longer one is then read whole in one more
// call where the driver tells its length, else in doubling chunks.
constexpr size_t kChunkCharacters = 4096;
// Counted in SQLWCHAR units and including the terminator, so a name keeps at most 255 units.
constexpr SQLSMALLINT kNameCapacity = 256;

}  // namespace

OdbcStatement::OdbcStatement(OdbcConnection& connection)
    : owner_(connection), connection_(connection.Handle()) {
  // A failed allocation leaves no statement handle to ask, so the diagnostics are read from the
  // connection.
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &statement_), SQL_HANDLE_DBC,
            connection.Handle(), "Cannot allocate an ODBC statement");
  // Oracle's driver keeps the time limit itself (odbc_connection.cpp).
  if (connection.SessionDialect() == Dialect::Oracle && connection.TimeLimit().count() > 0) {
    // The attribute is in whole seconds. A driver that refuses it raises no error here; the
    // watchdog still applies.
    SQLSetStmtAttrW(
        statement_, SQL_ATTR_QUERY_TIMEOUT,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connection.TimeLimit().count())), 0);
  }
}

// Closed before it is freed: psqlODBC keeps what a statement that failed
// on the server (prepared there) left behind until the statement is
// closed, and SQLFreeHandle alone loses it.
OdbcStatement::~OdbcStatement() {
  if (statement_ == SQL_NULL_HSTMT) return;
  SQLFreeStmt(statement_, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, statement_);
}

namespace {

std::string TimeLimitMessage(std::chrono::seconds limit) {
  return "The query was stopped at its time limit of " + std::to_string(limit.count()) +
         " s (QueryTimeout)";
}

// The server's or the driver's own report of the limit: PostgreSQL's
// statement_timeout (57014, whose other cause, a cancel by an administrator,
// says so in its words) and ODBC's timeout state (Oracle's driver).
bool IsTimeLimitDiagnostic(const Diagnostic& diagnostic) {
  if (diagnostic.sql_state == "HYT00") return true;
  return diagnostic.sql_state == "57014" &&
         diagnostic.message.find("statement timeout") != std::string::npos;
}

}  // namespace

// Never returns. It must run before another ODBC call on this statement, because such a call
// discards the diagnostics that are read here. Without a limit on the connection, a timeout state
// is reported as an ordinary error.
void OdbcStatement::Fail(SQLRETURN result, const char* fallback) {
  if (!Succeeded(result) && owner_.TimeLimit().count() > 0 &&
      IsTimeLimitDiagnostic(ReadDiagnostic(SQL_HANDLE_STMT, statement_))) {
    StopAtTimeLimit();
  }
  CheckOdbc(result, SQL_HANDLE_STMT, statement_, fallback);
  // Reached only when `result` counts as success, for which CheckOdbc does not throw.
  throw OracleError(fallback);
}

// Closing the cursor drops the rows still pending, so the statement holds no half-read result when
// the exception leaves.
void OdbcStatement::StopAtTimeLimit() {
  CloseCursor();
  throw QueryTimeLimitError(TimeLimitMessage(owner_.TimeLimit()));
}

// Arms the watchdog with what is left of the budget: with a limit of 30 s and 12 s spent in
// Execute, the next fetch gets 18 s. Returns false when there is no watchdog, which is so without
// a limit and also while LimitQueries is still running its own settings statements.
bool OdbcStatement::BeginLimited() {
  QueryWatchdog* watchdog = owner_.Watchdog();
  if (watchdog == nullptr) return false;
  const std::chrono::steady_clock::duration limit = owner_.TimeLimit();
  if (spent_ >= limit) StopAtTimeLimit();
  call_start_ = std::chrono::steady_clock::now();
  watchdog->Arm(statement_, call_start_ + (limit - spent_));
  return true;
}

// Only valid after BeginLimited returned true, since the watchdog is used unchecked. Only the time
// inside the calls is added, so a caller that pauses between fetches does not use up the budget. A
// stop by the watchdog is reported as the time limit whatever the call itself returned.
void OdbcStatement::EndLimited() {
  const bool stopped = owner_.Watchdog()->Disarm();
  spent_ += std::chrono::steady_clock::now() - call_start_;
  if (stopped) StopAtTimeLimit();
}

void OdbcStatement::Prepare(const std::string& sql) {
  WideText wide = ToWide(sql);
  SQLRETURN result = SQLPrepareW(statement_, wide.data(), static_cast<SQLINTEGER>(wide.size()));
  if (!Succeeded(result)) Fail(result, "The statement cannot be prepared");
}

// SQLBindParameter stores addresses, not values: the text and its indicator must stay where they
// are until Execute, so adding later parameters must not move the earlier ones.
void OdbcStatement::BindText(int position, const std::optional<std::string>& value,
                             int max_characters) {
  WideText& text = text_parameters_.emplace_back(value ? ToWide(*value) : WideText());
  text.push_back(0);
  // The indicator is the length in bytes without the terminator: 6 for "abc" with two-byte units.
  SQLLEN& indicator = indicators_.emplace_back(
      value ? static_cast<SQLLEN>((text.size() - 1) * sizeof(SQLWCHAR)) : SQL_NULL_DATA);
  // The declared size is the larger of the text's length and max_characters: "abc" with a maximum
  // of 10 is declared as 10, with 0 as 3.
  SQLULEN column_size = text.size() - 1;
  if (max_characters > 0 && static_cast<SQLULEN>(max_characters) > column_size) {
    column_size = static_cast<SQLULEN>(max_characters);
  }
  // Null and empty text would give size 0, which a driver can reject as an invalid precision.
  if (column_size == 0) column_size = 1;
  SQLRETURN result = SQLBindParameter(
      statement_, static_cast<SQLUSMALLINT>(position), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
      column_size, 0, text.data(), static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR)), &indicator);
  if (!Succeeded(result)) Fail(result, "A variable cannot be bound");
}

void OdbcStatement::BindInteger(int position, std::optional<int> value) {
  SQLINTEGER& number = integer_parameters_.emplace_back(value ? *value : 0);
  // For a fixed-size type the indicator only tells null from not null, and the 0 stored for a null
  // is not read.
  SQLLEN& indicator = indicators_.emplace_back(value ? 0 : SQL_NULL_DATA);
  SQLRETURN result =
      SQLBindParameter(statement_, static_cast<SQLUSMALLINT>(position), SQL_PARAM_INPUT,
                       SQL_C_SLONG, SQL_INTEGER, 0, 0, &number, 0, &indicator);
  if (!Succeeded(result)) Fail(result, "A variable cannot be bound");
}

void OdbcStatement::Execute() {
  // Each execution starts with a full budget, which the fetches that follow then share.
  spent_ = {};
  SQLRETURN result = Limited([this] { return SQLExecute(statement_); });
  if (result == SQL_NO_DATA) return;  // a statement without rows
  if (!Succeeded(result)) Fail(result, "The statement cannot be run");
}

// Zero for a statement without a result set; OdbcConnection::Run then skips Fetch, which would
// fail without a cursor.
int OdbcStatement::ColumnCount() {
  SQLSMALLINT count = 0;
  SQLRETURN result = SQLNumResultCols(statement_, &count);
  if (!Succeeded(result)) Fail(result, "The columns cannot be counted");
  return count;
}

ColumnDescription OdbcStatement::Describe(int column) {
  ColumnDescription description;
  SQLWCHAR name[kNameCapacity] = {};
  SQLSMALLINT name_length = 0;
  SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
  SQLRETURN result = SQLDescribeColW(statement_, static_cast<SQLUSMALLINT>(column), name,
                                     kNameCapacity, &name_length, &description.sql_type,
                                     &description.size, &description.decimal_digits, &nullable);
  if (!Succeeded(result)) Fail(result, "The column cannot be described");
  // The driver reports the full length even when it cut the name, hence the bound.
  description.name =
      FromWide(name, std::min<size_t>(static_cast<size_t>(name_length), kNameCapacity - 1));
  // A column whose nullability the driver does not know counts as nullable.
  description.nullable = nullable != SQL_NO_NULLS;
  SQLWCHAR type_name[kNameCapacity] = {};
  SQLSMALLINT type_length = 0;
  if (Succeeded(SQLColAttributeW(statement_, static_cast<SQLUSMALLINT>(column), SQL_DESC_TYPE_NAME,
                                 type_name, sizeof(type_name), &type_length, nullptr))) {
    // SQLColAttributeW gives its length in bytes, whereas SQLDescribeColW above counts characters.
    // If this call fails, the type name just stays empty.
    size_t characters = static_cast<size_t>(type_length) / sizeof(SQLWCHAR);
    description.type_name = FromWide(type_name, std::min<size_t>(characters, kNameCapacity - 1));
  }
  return description;
}

// The end of the rows leaves the cursor open until CloseCursor or the destructor.
bool OdbcStatement::Fetch() {
  SQLRETURN result = Limited([this] { return SQLFetch(statement_); });
  if (result == SQL_NO_DATA) return false;
  if (!Succeeded(result)) Fail(result, "The rows cannot be fetched");
  return true;
}

bool OdbcStatement::GetText(int column, std::string& value, TextForm form) {
  return form == TextForm::Utf8 ? GetNarrowText(column, value) : GetWideText(column, value);
}

namespace {

// Reads one value with SQLGetData into the memory `reserve(units, keep)`
// gives, growing it to the length the driver reports; false for null.
// `length` is in units.
template <typename Unit, typename Reserve>
bool ReadWhole(OdbcStatement& statement, int column, SQLSMALLINT c_type, const Reserve& reserve,
               size_t& length) {
  // `used` counts the units kept so far without a terminator, `room` the units offered to the next
  // call with one.
  size_t used = 0;
  size_t room = kChunkCharacters;
  for (;;) {
    Unit* data = reserve(used + room, used);  // room includes the terminator the driver writes
    const auto capacity = static_cast<SQLLEN>(room * sizeof(Unit));
    SQLLEN indicator = 0;
    SQLRETURN result = SQLGetData(statement.Handle(), static_cast<SQLUSMALLINT>(column), c_type,
                                  data + used, capacity, &indicator);
    if (result == SQL_NO_DATA) break;
    if (!Succeeded(result)) statement.Fail(result, "A value cannot be read");
    if (indicator == SQL_NULL_DATA) return false;
    // An indicator equal to the capacity is also a cut, because the terminator needs a place.
    const bool truncated =
        result == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= capacity);
    if (!truncated) {
      used += static_cast<size_t>(indicator) / sizeof(Unit);
      break;
    }
    // The last unit of a cut piece is the terminator, which the next piece overwrites.
    used += room - 1;
    // For a wide value of 10000 units the first call reports 20000 bytes and keeps 4095, so the
    // rest is 10000 - 4095 + 1 = 5906 units with the terminator, and the second call ends the
    // loop.
    const size_t rest = indicator == SQL_NO_TOTAL
                            ? room * 2
                            : static_cast<size_t>(indicator) / sizeof(Unit) - (room - 1) + 1;
    room = std::max<size_t>(rest, 2);
  }
  length = used;
  return true;
}

template <typename Unit>
bool ReadWhole(OdbcStatement& statement, int column, SQLSMALLINT c_type,
               OdbcStatement::Buffer<Unit>& buffer, size_t& length) {
  return ReadWhole<Unit>(
      statement, column, c_type,
      [&buffer](size_t units, size_t keep) {
        // The pointer is taken after Reserve, since growing may move the memory.
        buffer.Reserve(units, keep);
        return buffer.data.get();
      },
      length);
}

}  // namespace

bool OdbcStatement::GetWideText(int column, std::string& value) {
  size_t length = 0;
  if (!ReadWhole(*this, column, SQL_C_WCHAR, wide_, length)) return false;
  value = FromWide(wide_.data.get(), length);
  return true;
}

bool OdbcStatement::GetNarrowText(int column, std::string& value) {
  std::string_view text;
  if (!GetUtf8View(column, text)) return false;
  value.assign(text);
  return true;
}

// The view points into narrow_, so the next narrow read on this statement, GetNarrowText included,
// invalidates it. The bytes are as the driver gave them, not checked as UTF-8.
bool OdbcStatement::GetUtf8View(int column, std::string_view& value) {
  size_t length = 0;
  if (!ReadWhole(*this, column, SQL_C_CHAR, narrow_, length)) return false;
  value = std::string_view(narrow_.data.get(), length);
  return true;
}

// `room` is called before each piece, so before a null is known, and must preserve the units it is
// told to keep.
bool OdbcStatement::GetUtf8Into(int column, const Room& room, size_t& length) {
  return ReadWhole<char>(*this, column, SQL_C_CHAR, room, length);
}

bool OdbcStatement::GetTimestamp(int column, SQL_TIMESTAMP_STRUCT& value) {
  SQLLEN indicator = 0;
  SQLRETURN result = SQLGetData(statement_, static_cast<SQLUSMALLINT>(column), SQL_C_TYPE_TIMESTAMP,
                                &value, sizeof(value), &indicator);
  if (!Succeeded(result)) Fail(result, "A date cannot be read");
  return indicator != SQL_NULL_DATA;
}

// Reads at most about one chunk past `most`. A result of most + 1 bytes tells the caller that the
// value is longer: with a limit of 5000, a 10000-byte value stops after 8192 bytes and is cut to
// 5001.
bool OdbcStatement::GetBinary(int column, std::string& value, size_t most) {
  value.clear();
  char buffer[kChunkCharacters];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN result = SQLGetData(statement_, static_cast<SQLUSMALLINT>(column), SQL_C_BINARY,
                                  buffer, sizeof(buffer), &indicator);
    if (result == SQL_NO_DATA) break;
    if (!Succeeded(result)) Fail(result, "A value cannot be read");
    if (indicator == SQL_NULL_DATA) return false;
    // Binary data has no terminator, so a value that exactly fills the buffer is complete.
    const bool truncated =
        result == SQL_SUCCESS_WITH_INFO &&
        (indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(sizeof(buffer)));
    value.append(buffer, truncated ? sizeof(buffer) : static_cast<size_t>(indicator));
    if (value.size() > most) {
      value.resize(most + 1);
      break;
    }
    if (!truncated) break;
  }
  return true;
}

// The prepared statement and its bindings survive, and closing without an open cursor is no error.
void OdbcStatement::CloseCursor() noexcept { SQLFreeStmt(statement_, SQL_CLOSE); }

SQLUINTEGER OdbcStatement::GetDataExtensions() {
  SQLUINTEGER extensions = 0;
  if (!Succeeded(SQLGetInfoW(connection_, SQL_GETDATA_EXTENSIONS, &extensions, sizeof(extensions),
                             nullptr))) {
    // With no extensions known, OdbcRowBlock::RowsFor gives 0 and values are read one by one.
    return 0;
  }
  return extensions;
}

}  // namespace kavrelin::oracle
