#include "platform/oracle/row_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kavrelin::oracle {
namespace {

// Writes `value` in place as a driver does: a first chunk, then the whole
// length once it is known, keeping the chunk.
void WriteInPlace(RowStore& rows, const std::string& value, size_t first_chunk) {
  const size_t chunk = std::min(first_chunk, value.size());
  std::memcpy(rows.ValueRoom(chunk + 1, 0), value.data(), chunk);
  char* room = rows.ValueRoom(value.size() + 1, chunk);
  std::memcpy(room + chunk, value.data() + chunk, value.size() - chunk);
  rows.AddWritten(value.size());
}

// Values written in place keep what was written before the room moved,
// whether the row stays in its block, moves to a larger one or to a block
// of the size of one value, and whatever a reused block held before.
TEST(RowStoreTest, ValuesWrittenInPlaceKeepTheirFirstChunkWhereverTheRowMoves) {
  {
    RowStore used(1);  // leaves large blocks of other bytes for the next stores
    used.AddValue(std::string(size_t{3} << 20, 'x'));
    used.EndRow();
  }
  const size_t sizes[] = {0, 10, 5000, 40000, size_t{1} << 20, (size_t{2} << 20) + 7};
  RowStore rows(3);
  for (size_t size : sizes) {
    std::string value;
    for (size_t index = 0; value.size() < size; ++index) value += "Şablon " + std::to_string(index);
    value.resize(size);
    rows.AddValue("önce");
    WriteInPlace(rows, value, 4095);
    rows.AddNull();
    rows.EndRow();
    const int row = rows.RowCount() - 1;
    EXPECT_EQ(rows.Value(row, 0), "önce") << size;
    EXPECT_TRUE(rows.Value(row, 1) == value) << size;
    EXPECT_TRUE(rows.IsNull(row, 2)) << size;
  }
  EXPECT_EQ(rows.Value(0, 0), "önce");  // earlier rows stay where they were
  EXPECT_EQ(rows.Value(2, 1).substr(0, 7), "Şablon");
}

}  // namespace
}  // namespace kavrelin::oracle
