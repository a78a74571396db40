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
#include "platform/oracle/odbc_row_block.h"
#include "platform/oracle/odbc_statement.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/row_store.h"

namespace kavrelin::oracle {

// Where a column's value comes from: nowhere (no field reads it), a bound
// buffer of the row block, or SQLGetData after each fetch.
enum class ColumnSource { Unread, Bound, GetData };

// How one result column is read from the driver into text.
struct ColumnReader {
  FieldType type = FieldType::String;
  bool needed = true;  // some field reads it
  ColumnSource source = ColumnSource::GetData;
  size_t binding = 0;  // into the row block's columns, for Bound
};

struct OracleDataSet::Cursor {
  std::unique_ptr<OdbcStatement> statement;  // held while rows remain to fetch
  // The statement was stopped with rows perhaps still to come (the end of
  // a report run): read further, the query runs again past the rows held.
  bool stopped = false;
  std::unique_ptr<OdbcRowBlock> block;  // bound columns; null: value by value
  int block_row = 0;                    // the next row of the block to store
  std::vector<ColumnReader> columns;
  bool dates_as_text = false;  // SQLite keeps dates as text
  TextForm text_form = TextForm::Wide;
  bool reference = false;  // the general forms only (see SetReferenceFetch)
  std::string scratch;     // a value being read
  std::string checked;     // its repair, where narrow text was not well-formed UTF-8
  std::string converted;   // its plain form, where it is not that already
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
