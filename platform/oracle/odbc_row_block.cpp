#include "platform/oracle/odbc_row_block.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/oracle/odbc_diagnostics.h"
#include "platform/sys/utf8.h"

namespace kavrelin::oracle {
namespace {

// A block is about this large whatever the width of a row. An on-demand
// dataset holds little beside its first row (PostgreSQL's driver fetches
// 100 rows from its server cursor at a time anyway). A dataset read whole
// asks for more rows per call: psqlODBC then reads the server cursor in
// blocks as large, and 100k rows of ten columns come a fifth faster than
// with 100-row blocks, the round trips being most of the difference.
struct BlockSize {
  size_t bytes;
  int most_rows;
};
constexpr BlockSize kOnDemandBlock{size_t{128} << 10, 100};
constexpr BlockSize kAllRowsBlock{size_t{512} << 10, 256};
// Longer texts are bound at this length and re-read when a value is longer.
constexpr size_t kLongestBoundCharacters = 512;
constexpr size_t kUtf8BytesPerCharacter = 4;
constexpr char32_t kReplacement = 0xFFFD;

// Narrow text that is not well-formed UTF-8 gets U+FFFD for each bad byte
// (see Repair): nothing malformed gets inside. ASCII and two-byte letters
// (Turkish ones are) are read inline, the rest through the codec.
bool IsWellFormed(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t offset = 0;
  while (offset < text.size()) {
    const unsigned char lead = bytes[offset];
    if (lead < 0x80U) {
      ++offset;
      // A long text (a template) is mostly ASCII: skip it a word at a time.
      while (offset + sizeof(uint64_t) <= text.size()) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + offset, sizeof(word));
        if ((word & kHighBits) != 0) break;
        offset += sizeof(word);
      }
    } else if (lead >= 0xC2U && lead <= 0xDFU && offset + 1 < text.size() &&
               (bytes[offset + 1] & 0xC0U) == 0x80U) {
      offset += 2;
    } else if (sys::NextCodePoint(text, offset) == kReplacement) {
      return false;
    }
  }
  return true;
}

void Repair(std::string_view text, std::string& out) {
  std::string repaired;
  size_t offset = 0;
  while (offset < text.size()) sys::AppendUtf8(repaired, sys::NextCodePoint(text, offset));
  out = std::move(repaired);
}

}  // namespace

std::string_view WellFormedUtf8(std::string_view text, std::string& scratch) {
  if (IsWellFormed(text)) return text;
  Repair(text, scratch);
  return scratch;
}

int OdbcRowBlock::RowsFor(OdbcStatement& statement, size_t row_bytes, bool unbound_columns,
                          CursorReading reading) {
  const SQLUINTEGER extensions = statement.GetDataExtensions();
  if ((extensions & SQL_GD_BOUND) == 0) return 0;
  if (unbound_columns) return (extensions & SQL_GD_ANY_COLUMN) != 0 ? 1 : 0;
  if ((extensions & SQL_GD_BLOCK) == 0) return 1;
  const BlockSize size = reading == CursorReading::AllRows ? kAllRowsBlock : kOnDemandBlock;
  const size_t rows = size.bytes / std::max<size_t>(row_bytes, 1);
  return static_cast<int>(std::clamp<size_t>(rows, 1, static_cast<size_t>(size.most_rows)));
}

size_t OdbcRowBlock::BytesPerRow(const BoundColumn& column, TextForm form) {
  if (column.form == BoundForm::Timestamp) return sizeof(SQL_TIMESTAMP_STRUCT);
  const size_t characters = std::clamp<size_t>(column.characters, 1, kLongestBoundCharacters);
  if (form == TextForm::Wide) return (characters + 1) * sizeof(SQLWCHAR);
  return (column.ascii ? characters : characters * kUtf8BytesPerCharacter) + 1;
}

OdbcRowBlock::OdbcRowBlock(OdbcStatement& statement, const std::vector<BoundColumn>& columns,
                           TextForm form, int rows)
    : statement_(statement), form_(form), rows_(static_cast<SQLULEN>(std::max(rows, 1))) {
  status_.resize(rows_);
  SQLHSTMT handle = statement_.Handle();
  SQLRETURN result =
      SQLSetStmtAttrW(handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows_), 0);
  if (Succeeded(result)) {
    result = SQLSetStmtAttrW(handle, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
  }
  if (Succeeded(result)) {
    result = SQLSetStmtAttrW(handle, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0);
  }
  if (!Succeeded(result)) statement_.Fail(result, "The rows cannot be fetched");
  buffers_.reserve(columns.size());
  for (const BoundColumn& column : columns) {
    Buffer& buffer = buffers_.emplace_back();
    buffer.column = column;
    buffer.unit_bytes = BytesPerRow(column, form_);
    buffer.data.resize(buffer.unit_bytes * rows_);
    buffer.indicators.resize(rows_);
    SQLSMALLINT c_type = SQL_C_WCHAR;
    if (column.form == BoundForm::Timestamp) {
      c_type = SQL_C_TYPE_TIMESTAMP;
    } else if (form_ == TextForm::Utf8) {
      c_type = SQL_C_CHAR;
    }
    result =
        SQLBindCol(handle, static_cast<SQLUSMALLINT>(column.column), c_type, buffer.data.data(),
                   static_cast<SQLLEN>(buffer.unit_bytes), buffer.indicators.data());
    if (!Succeeded(result)) statement_.Fail(result, "A value cannot be read");
  }
}

bool OdbcRowBlock::Fetch() {
  fetched_ = 0;
  positioned_ = -1;
  SQLRETURN result = statement_.Limited([this] { return SQLFetch(statement_.Handle()); });
  if (result == SQL_NO_DATA) return false;
  // SQL_SUCCESS_WITH_INFO here is a value longer than its buffer, which
  // Text reads again.
  if (!Succeeded(result)) statement_.Fail(result, "The rows cannot be fetched");
  return fetched_ > 0;
}

void OdbcRowBlock::Position(int row) {
  if (rows_ == 1 || positioned_ == row) return;
  SQLRETURN result = SQLSetPos(statement_.Handle(), static_cast<SQLSETPOSIROW>(row) + 1,
                               SQL_POSITION, SQL_LOCK_NO_CHANGE);
  if (!Succeeded(result)) statement_.Fail(result, "A value cannot be read");
  positioned_ = row;
}

bool OdbcRowBlock::Text(int row, size_t index, std::string_view& value) {
  Buffer& buffer = buffers_[index];
  const SQLLEN indicator = buffer.indicators[static_cast<size_t>(row)];
  if (indicator == SQL_NULL_DATA) return false;
  const unsigned char* data = buffer.data.data() + static_cast<size_t>(row) * buffer.unit_bytes;
  const size_t terminator = form_ == TextForm::Utf8 ? 1 : sizeof(SQLWCHAR);
  if (indicator == SQL_NO_TOTAL || indicator < 0 ||
      static_cast<size_t>(indicator) > buffer.unit_bytes - terminator) {
    Position(row);
    if (!statement_.GetText(buffer.column.column, text_, form_)) return false;
    value = text_;
    return true;
  }
  if (form_ == TextForm::Wide) {
    text_ = FromWide(reinterpret_cast<const SQLWCHAR*>(data),
                     static_cast<size_t>(indicator) / sizeof(SQLWCHAR));
    value = text_;
    return true;
  }
  value = std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(indicator));
  return true;
}

bool OdbcRowBlock::Timestamp(int row, size_t index, SQL_TIMESTAMP_STRUCT& value) const {
  const Buffer& buffer = buffers_[index];
  if (buffer.indicators[static_cast<size_t>(row)] == SQL_NULL_DATA) return false;
  std::memcpy(&value, buffer.data.data() + static_cast<size_t>(row) * buffer.unit_bytes,
              sizeof(value));
  return true;
}

}  // namespace kavrelin::oracle
