// RowStore: the fetched rows of a dataset, as UTF-8 text. Each row is one
// record in a large block: the end offset of every value (the top bit marks
// a null), then the values. Four bytes per value beside the data itself keep
// a full fetch close to the size of the data. Values are written straight
// into the record, so a long one (a template) is copied once.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kavrelin::oracle {

class RowStore {
 public:
  explicit RowStore(int column_count = 0);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int ColumnCount() const { return column_count_; }
  int RowCount() const { return static_cast<int>(row_count_); }

  // Builds the next row: exactly ColumnCount() values, then EndRow. Throws
  // OracleError for a row of 2 GiB or more.
  void AddValue(std::string_view value) {
    if (row_ == nullptr || value.size() > room_) Reserve(value.size());
    if (!value.empty()) std::memcpy(row_ + offsets_size_ + row_data_, value.data(), value.size());
    row_data_ += value.size();
    room_ -= value.size();
    SetOffset(static_cast<uint32_t>(row_data_));
  }
  // A value written in place (a long one, read straight from the driver):
  // room for at least `size` bytes of it, the first `keep` being those
  // written to the room given before; then AddWritten with its length.
  char* ValueRoom(size_t size, size_t keep) {
    if (row_ == nullptr || size > room_) Reserve(size, keep);
    return row_ + offsets_size_ + row_data_;
  }
  void AddWritten(size_t size) {
    row_data_ += size;
    room_ -= size;
    SetOffset(static_cast<uint32_t>(row_data_));
  }
  void AddNull() {
    if (row_ == nullptr) Reserve(0);
    SetOffset(static_cast<uint32_t>(row_data_) | kNullBit);
  }
  void EndRow();

  std::string_view Value(int row, int column) const;
  bool IsNull(int row, int column) const;

 private:
  static constexpr uint32_t kNullBit = 0x80000000U;

  uint32_t Offset(int row, size_t index) const;
  void SetOffset(uint32_t offset) {
    std::memcpy(row_ + column_ * sizeof(uint32_t), &offset, sizeof(offset));
    ++column_;
  }
  // Makes room for `size` more bytes of the row being built, starting it
  // or moving it to a new block when the current one is full (with the
  // first `keep` bytes after its values).
  void Reserve(size_t size, size_t keep = 0);

  int column_count_;
  size_t offsets_size_;
  char* row_ = nullptr;  // the record being built (offsets, then values), in the last block
  size_t row_data_ = 0;  // bytes of its values so far
  size_t room_ = 0;      // bytes left after them in the block
  size_t column_ = 0;    // values so far
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<size_t> block_sizes_;
  size_t block_used_ = 0;
  size_t block_size_ = 0;
  // The records, in chunks of a fixed size: they are not moved as rows
  // come, and small enough for the allocator to reuse.
  static constexpr size_t kRowsPerChunk = 4096;
  const char* Record(int row) const;
  std::vector<std::unique_ptr<const char*[]>> row_chunks_;
  size_t row_count_ = 0;
};

}  // namespace kavrelin::oracle
