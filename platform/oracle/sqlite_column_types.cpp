#include "platform/oracle/sqlite_column_types.h"

#include <string_view>

namespace kavrelin::oracle {
namespace {

// SQLite's date functions write "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS"; the
// DATE columns of the store hold the same forms ("T" before the time too,
// and a fraction after the seconds). A text without the seconds is not
// taken for a date: TO_CHAR(d, 'YYYY-MM-DD HH24:MI') stays text.
constexpr char kDateOnly[] = "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]'";
constexpr char kDateAndTime[] =
    "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][ T][0-9][0-9]:[0-9][0-9]:[0-9][0-9]*'";

std::string ProbeColumn(int column) { return std::string("kv").append(std::to_string(column + 1)); }

}  // namespace

bool SqliteTypesByValue(const ColumnDescription& column) {
  return column.type_name == "varchar" || column.type_name.empty();
}

std::string SqliteValueTypesProbe(const std::string& sql, int column_count,
                                  const std::vector<int>& columns) {
  // The text is one statement whose parentheses balance (the lexer and
  // SQLite's own check have read it), so it cannot reach past its own.
  std::string probe = "WITH kavrelin_result(";
  for (int column = 0; column < column_count; ++column) {
    if (column > 0) probe += ", ";
    probe += ProbeColumn(column);
  }
  probe.append(") AS (").append(sql).append(") SELECT ");
  bool first = true;
  for (int column : columns) {
    const std::string name = ProbeColumn(column);
    if (!first) probe += ", ";
    first = false;
    const auto count_of_type = [&probe, &name](std::string_view type) {
      probe.append(", total(typeof(").append(name).append(") = '").append(type).append("')");
    };
    probe.append("count(").append(name).append(")");
    count_of_type("integer");
    count_of_type("real");
    probe.append(", total(typeof(").append(name).append(") = 'text' AND (").append(name);
    probe.append(" GLOB ").append(kDateOnly).append(" OR ").append(name);
    probe.append(" GLOB ").append(kDateAndTime).append("))");
    count_of_type("blob");
  }
  probe += " FROM kavrelin_result";
  return probe;
}

ColumnDescription SqliteColumnTypedByValues(ColumnDescription untyped,
                                            const SqliteValueCounts& counts) {
  if (counts.values == 0) return untyped;
  const auto set = [&untyped](SQLSMALLINT sql_type, const char* type_name) {
    untyped.sql_type = sql_type;
    untyped.type_name = type_name;
    untyped.size = 0;
    untyped.decimal_digits = 0;
  };
  // A number column, integers or not, as Oracle describes a computed
  // NUMBER: the values of one report do not say that the column's never
  // hold a fraction.
  if (counts.integers + counts.reals == counts.values) {
    set(SQL_DOUBLE, "double");
  } else if (counts.dates == counts.values) {
    set(SQL_TYPE_TIMESTAMP, "timestamp");
  } else if (counts.blobs == counts.values) {
    set(SQL_LONGVARBINARY, "blob");
  }
  return untyped;
}

}  // namespace kavrelin::oracle
