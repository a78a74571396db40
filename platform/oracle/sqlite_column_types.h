// The types of SQLite result columns that have no declared type. SQLite
// types values, not expressions: the driver describes such a column (a
// subquery's SUM, a CASE, an expression over a DATE column) as varchar
// without its variables bound, and by the value in its first row with them,
// so a NULL first row made a column of amounts a text column. Here such a
// column takes the type that every one of its values has, read by one query
// over the whole result, so no row's place decides it.
#pragma once

#include <string>
#include <vector>

#include "platform/oracle/odbc_statement.h"

namespace kavrelin::oracle {

// Whether the driver describes `column` of a prepared statement, before any
// value is read, as having no declared type (it says "varchar").
bool SqliteTypesByValue(const ColumnDescription& column);

// The probe over `sql` (a statement of `column_count` columns, its markers
// in their order): one row of kProbeCountsPerColumn counts for each of
// `columns` (0-based), in that order.
constexpr int kProbeCountsPerColumn = 5;
std::string SqliteValueTypesProbe(const std::string& sql, int column_count,
                                  const std::vector<int>& columns);

// How many non-null values the probe counted in a column, and of which kind.
struct SqliteValueCounts {
  long long values = 0;
  long long integers = 0;
  long long reals = 0;
  long long dates = 0;  // text in the form SQLite's date functions write
  long long blobs = 0;
};

// `untyped` as typed by its values: a number (a double, as Oracle's NUMBER)
// when every value is an integer or a real, a date when every value is a
// date's text, a blob when every value is one; otherwise (text, mixed
// kinds, or only nulls) the description stays as it is.
ColumnDescription SqliteColumnTypedByValues(ColumnDescription untyped,
                                            const SqliteValueCounts& counts);

}  // namespace kavrelin::oracle
