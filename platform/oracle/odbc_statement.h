// OdbcStatement: one statement handle. Parameters are bound to `?` markers
// by position; values are read with SQLGetData, so a long column arrives
// whole whatever size the driver reports for it, or through buffers bound to
// the columns (OdbcRowBlock). A long value is read in two calls once the
// driver has told its length (the SQLite driver converts the whole value for
// every call, so reading it in small chunks costs the square of its size).
#pragma once

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/oracle/odbc_text.h"

namespace kavrelin::oracle {

class OdbcConnection;

// How text is taken from the driver: as UTF-16 (SQL_C_WCHAR), which every
// driver gives, or as its narrow text (SQL_C_CHAR) where that is UTF-8
// already (see NarrowOdbcTextIsUtf8), which spares a conversion both ways.
enum class TextForm { Wide, Utf8 };

struct ColumnDescription {
  std::string name;
  std::string type_name;  // SQL_DESC_TYPE_NAME, as declared where the driver knows it
  SQLSMALLINT sql_type = SQL_UNKNOWN_TYPE;
  SQLULEN size = 0;
  SQLSMALLINT decimal_digits = 0;
  bool nullable = true;
};

class OdbcStatement {
 public:
  explicit OdbcStatement(OdbcConnection& connection);
  ~OdbcStatement();
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  // Each throws OracleError with the driver's message.
  void Prepare(const std::string& sql);
  // Positions count from 1. The values are kept until the statement ends.
  // `max_characters` is the declared length (0: the value's own).
  void BindText(int position, const std::optional<std::string>& value, int max_characters);
  void BindInteger(int position, std::optional<int> value);
  void Execute();

  int ColumnCount();
  ColumnDescription Describe(int column);

  // Next row; false at the end.
  bool Fetch();
  // The column's value of the current row; false when it is null. Columns
  // are read in increasing order, each once.
  bool GetText(int column, std::string& value, TextForm form = TextForm::Wide);
  // The driver's narrow text, without a copy: valid until the next read.
  // Not checked: see WellFormedUtf8.
  bool GetUtf8View(int column, std::string_view& value);
  // The driver's narrow text written where `room(size, keep)` says: memory
  // for at least `size` bytes that starts with the first `keep` bytes
  // written to the room it gave before. `length` is the value's bytes;
  // false when it is null. Not checked. A long value (a template) is so
  // read without a copy of its own.
  using Room = std::function<char*(size_t size, size_t keep)>;
  bool GetUtf8Into(int column, const Room& room, size_t& length);
  bool GetTimestamp(int column, SQL_TIMESTAMP_STRUCT& value);
  // The value's bytes; one longer than `most` comes back as its first
  // most + 1 bytes, the rest not read, so a reader with a size limit sees
  // it is too long without the memory for all of it.
  bool GetBinary(int column, std::string& value, size_t most = std::string::npos);
  void CloseCursor() noexcept;

  // Runs a call that does the query's work (SQLExecute, SQLFetch) within
  // what is left of the connection's time limit for this execution, where
  // a watchdog keeps it (odbc_connection.h); throws OracleError naming the
  // limit when the call was stopped, or when nothing of the limit is left.
  template <typename Call>
  SQLRETURN Limited(const Call& call) {
    if (!BeginLimited()) return call();
    const SQLRETURN result = call();
    EndLimited();
    return result;
  }

  // SQL_GETDATA_EXTENSIONS of the driver (SQL_GD_BOUND, SQL_GD_BLOCK, ...).
  SQLUINTEGER GetDataExtensions();
  SQLHSTMT Handle() const { return statement_; }
  [[noreturn]] void Fail(SQLRETURN result, const char* fallback);

  // A read buffer that keeps its memory for the next value and is not
  // cleared when it grows.
  template <typename Unit>
  struct Buffer {
    std::unique_ptr<Unit[]> data;
    size_t capacity = 0;
    // At least `units`, keeping the first `keep`.
    void Reserve(size_t units, size_t keep) {
      if (units <= capacity) return;
      const size_t grown = std::max(units, capacity * 2);
      auto larger = std::make_unique_for_overwrite<Unit[]>(grown);
      if (keep > 0) std::copy(data.get(), data.get() + keep, larger.get());
      data = std::move(larger);
      capacity = grown;
    }
  };

 private:
  bool GetWideText(int column, std::string& value);
  bool GetNarrowText(int column, std::string& value);

  [[noreturn]] void StopAtTimeLimit();
  // Arms the watchdog with what is left of the limit; false without one.
  bool BeginLimited();
  // Disarms it, counts the call's time, and throws when it was stopped.
  void EndLimited();

  OdbcConnection& owner_;
  SQLHDBC connection_ = SQL_NULL_HDBC;
  SQLHSTMT statement_ = SQL_NULL_HSTMT;
  // The time this execution has spent in limited calls.
  std::chrono::steady_clock::duration spent_{};
  std::chrono::steady_clock::time_point call_start_;  // of the limited call running
  std::deque<WideText> text_parameters_;
  std::deque<SQLINTEGER> integer_parameters_;
  std::deque<SQLLEN> indicators_;
  Buffer<SQLWCHAR> wide_;
  Buffer<char> narrow_;
};

}  // namespace kavrelin::oracle
