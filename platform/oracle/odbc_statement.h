// OdbcStatement: one statement handle. Parameters are bound to `?` markers
// by position; values are read with SQLGetData, in chunks, so a long column
// arrives whole whatever size the driver reports for it.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/oracle/odbc_text.h"

namespace kavrelin::oracle {

class OdbcConnection;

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
  bool GetText(int column, std::string& value);
  bool GetTimestamp(int column, SQL_TIMESTAMP_STRUCT& value);
  bool GetBinary(int column, std::string& value);
  void CloseCursor() noexcept;

 private:
  [[noreturn]] void Fail(SQLRETURN result, const char* fallback);

  SQLHSTMT statement_ = SQL_NULL_HSTMT;
  std::deque<WideText> text_parameters_;
  std::deque<SQLINTEGER> integer_parameters_;
  std::deque<SQLLEN> indicators_;
  WideText chunk_;
  WideText whole_;
};

}  // namespace kavrelin::oracle
