#include "platform/oracle/column_type.h"

#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/oracle/sql_lexer.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

// Oracle's NUMBER(p) and NUMBER(p,0) of up to nine digits fit a 32-bit
// integer field; every other NUMBER is a floating-point one.
constexpr long kLargestIntegerPrecision = 9;

std::optional<FieldType> FromTypeName(const std::string& type_name) {
  std::string upper = sys::UpperAscii(type_name);
  size_t paren = upper.find('(');
  std::string base = upper.substr(0, paren);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "NUMBER" || base == "NUMERIC" || base == "DECIMAL") {
    if (paren == std::string::npos) return FieldType::Number;
    char* end = nullptr;
    long precision = std::strtol(upper.c_str() + paren + 1, &end, 10);
    long scale = 0;
    if (end != nullptr && *end == ',') scale = std::strtol(end + 1, nullptr, 10);
    return (scale == 0 && precision > 0 && precision <= kLargestIntegerPrecision)
               ? FieldType::Integer
               : FieldType::Number;
  }
  if (base == "CLOB" || base == "NCLOB" || base == "LONG" || base == "TEXT") return FieldType::Memo;
  if (base == "BLOB" || base == "LONG RAW" || base == "RAW") return FieldType::Blob;
  if (base == "DATE" || base == "DATETIME" || base.rfind("TIMESTAMP", 0) == 0)
    return FieldType::DateTime;
  if (base == "INTEGER" || base == "INT" || base == "SMALLINT") return FieldType::Integer;
  if (base == "FLOAT" || base == "REAL" || base == "DOUBLE" || base == "BINARY_DOUBLE" ||
      base == "BINARY_FLOAT") {
    return FieldType::Number;
  }
  return std::nullopt;
}

FieldType FromSqlType(const ColumnDescription& column) {
  switch (column.sql_type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIT:
      return FieldType::Integer;
    case SQL_BIGINT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return FieldType::Number;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return (column.decimal_digits == 0 && column.size > 0 &&
              column.size <= static_cast<SQLULEN>(kLargestIntegerPrecision))
                 ? FieldType::Integer
                 : FieldType::Number;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
      return FieldType::DateTime;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return FieldType::Memo;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return FieldType::Blob;
    default:
      return FieldType::String;
  }
}

// A driver that reports a declared Oracle type as plain text: the SQLite
// driver says VARCHAR(255) for NUMBER, NUMBER(p,s) and CLOB, and gives the
// declared name without its precision.
bool DescribedLoosely(const ColumnDescription& column) {
  switch (column.sql_type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_UNKNOWN_TYPE:
      return true;
    default:
      return false;
  }
}

// psqlODBC reports a varchar longer than its MaxVarcharSize (255 unless
// set) as a long column, naming its declared type: it stays a string, as the
// same VARCHAR2 column is on Oracle (trimmed, with its length).
bool BoundedTextReportedLong(const ColumnDescription& column) {
  if (column.sql_type != SQL_LONGVARCHAR && column.sql_type != SQL_WLONGVARCHAR) return false;
  std::string base = sys::UpperAscii(column.type_name.substr(0, column.type_name.find('(')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  return base == "VARCHAR" || base == "VARCHAR2" || base == "NVARCHAR2" || base == "CHAR" ||
         base == "BPCHAR" || base == "CHARACTER VARYING";
}

}  // namespace

ColumnType ColumnTypeOf(const ColumnDescription& column) {
  ColumnType result;
  std::optional<FieldType> named =
      DescribedLoosely(column) ? FromTypeName(column.type_name) : std::nullopt;
  result.type = named ? *named : FromSqlType(column);
  if (BoundedTextReportedLong(column)) result.type = FieldType::String;
  if (result.type == FieldType::String && column.size > 0 &&
      column.size < static_cast<SQLULEN>(INT_MAX)) {
    result.size = static_cast<int>(column.size);
  }
  return result;
}

bool FieldTypeFits(FieldType declared, FieldType actual) {
  auto numeric = [](FieldType type) {
    return type == FieldType::Integer || type == FieldType::Number;
  };
  auto text = [](FieldType type) { return type == FieldType::String || type == FieldType::Memo; };
  if (numeric(declared)) return numeric(actual);
  if (text(declared)) return text(actual);
  return declared == actual;
}

}  // namespace kavrelin::oracle
