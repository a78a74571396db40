// OdbcRowBlock: result columns bound to buffers (SQLBindCol) that hold a
// block of rows, so one SQLFetch brings many rows and each value is read
// from memory, without a call into the driver manager per value. A value
// longer than its buffer is read again whole through SQLGetData, so binding
// loses nothing; that needs the driver's SQL_GD_BOUND, and SQL_GD_BLOCK
// with SQLSetPos for blocks of more than one row (see RowsFor).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/oracle/odbc_statement.h"

namespace kavrelin::oracle {

// `text` when it is well-formed UTF-8, else its repair in `scratch`: what
// the codec reads, U+FFFD for each malformed byte. Narrow text from a driver passes here before it
// is kept.
std::string_view WellFormedUtf8(std::string_view text, std::string& scratch);

// How one bound column is read.
enum class BoundForm { Text, Timestamp };

struct BoundColumn {
  int column = 0;  // from 1
  BoundForm form = BoundForm::Text;
  size_t characters = 0;  // the longest text the buffer holds without a second read
  bool ascii = false;     // numbers and dates: one byte per character as a rule
};

// How a dataset reads its cursor: a row at a time as it is asked for, or
// all of it at once.
enum class CursorReading { OnDemand, AllRows };

class OdbcRowBlock {
 public:
  // The rows a block may hold on `statement`'s driver for bound columns of
  // `row_bytes` bytes: 0 when its bound values cannot be re-read (then the
  // caller reads value by value), 1 without block positioning or when some
  // columns are left unbound (read with SQLGetData after each fetch).
  static int RowsFor(OdbcStatement& statement, size_t row_bytes, bool unbound_columns,
                     CursorReading reading);
  // Bytes a bound column takes in one row of the block.
  static size_t BytesPerRow(const BoundColumn& column, TextForm form);

  // Binds the columns for blocks of `rows` rows (from RowsFor). The statement
  // must outlive the block; throws OracleError with the driver's message.
  OdbcRowBlock(OdbcStatement& statement, const std::vector<BoundColumn>& columns, TextForm form,
               int rows);
  OdbcRowBlock(const OdbcRowBlock&) = delete;
  OdbcRowBlock& operator=(const OdbcRowBlock&) = delete;

  // Fetches the next block; false at the end of the rows.
  bool Fetch();
  int Rows() const { return static_cast<int>(fetched_); }

  // The value of bound column `index` (into the constructor's list) in row
  // `row` of the block; false for null. The text stays valid until the next
  // call or Fetch; narrow text is as the driver gives it, for the caller to
  // check with WellFormedUtf8 where it is not plainly ASCII.
  bool Text(int row, size_t index, std::string_view& value);
  bool Timestamp(int row, size_t index, SQL_TIMESTAMP_STRUCT& value) const;
  // Makes `row` the statement's current row, for SQLGetData of the
  // columns that are not bound (blocks of one row need nothing).
  void Position(int row);

 private:
  struct Buffer {
    BoundColumn column;
    size_t unit_bytes = 0;  // bytes of one value's buffer
    std::vector<unsigned char> data;
    std::vector<SQLLEN> indicators;
  };

  OdbcStatement& statement_;
  TextForm form_;
  SQLULEN rows_;
  SQLULEN fetched_ = 0;
  std::vector<SQLUSMALLINT> status_;
  std::vector<Buffer> buffers_;
  int positioned_ = -1;
  std::string text_;  // a converted or re-read value
};

}  // namespace kavrelin::oracle
