// The rows of an open dataset and its position among them. Private to the
// layer: OracleDataSet fills it, Field reads and writes through it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/oracle/field.h"
#include "platform/oracle/odbc_statement.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/row_store.h"

namespace kavrelin::oracle {

// How one result column is read from the driver into text.
struct ColumnReader {
  FieldType type = FieldType::String;
  bool needed = true;  // some field reads it
};

struct OracleDataSet::Cursor {
  std::unique_ptr<OdbcStatement> statement;  // held while rows remain to fetch
  std::vector<ColumnReader> columns;
  bool dates_as_text = false;  // SQLite keeps dates as text
  std::unique_ptr<RowStore> rows = std::make_unique<RowStore>();
  int current = 0;
  bool eof = true;
  // Values written through Field::SetAsString, by (row, column).
  std::map<std::pair<int, int>, std::optional<std::string>> edits;
  // Calculated values of the current row.
  std::unordered_map<const Field*, std::string> calculated;

  bool HasRow() const { return current < rows->RowCount(); }
};

}  // namespace kavrelin::oracle
