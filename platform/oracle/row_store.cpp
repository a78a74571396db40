#include "platform/oracle/row_store.h"

#include <algorithm>
#include <cstring>

#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

// Blocks grow from small (an on-demand dataset may hold one row) to large
// (a full fetch of many rows), doubling each time.
constexpr size_t kFirstBlockSize = size_t{16} << 10;
constexpr size_t kLargestBlockSize = size_t{1} << 20;
constexpr uint32_t kNullBit = 0x80000000U;
constexpr size_t kAlignment = alignof(uint32_t);

}  // namespace

RowStore::RowStore(int column_count) : column_count_(column_count) {
  pending_offsets_.reserve(static_cast<size_t>(column_count));
}

void RowStore::AddValue(std::string_view value) {
  if (pending_data_.size() + value.size() >= kNullBit)
    throw OracleError("A row is too large to be read");
  pending_data_.append(value);
  pending_offsets_.push_back(static_cast<uint32_t>(pending_data_.size()));
}

void RowStore::AddNull() {
  pending_offsets_.push_back(static_cast<uint32_t>(pending_data_.size()) | kNullBit);
}

void RowStore::EndRow() {
  const size_t offsets_size = pending_offsets_.size() * sizeof(uint32_t);
  char* record = Allocate(offsets_size + pending_data_.size());
  std::memcpy(record, pending_offsets_.data(), offsets_size);
  if (!pending_data_.empty())
    std::memcpy(record + offsets_size, pending_data_.data(), pending_data_.size());
  rows_.push_back(record);
  pending_offsets_.clear();
  pending_data_.clear();
}

char* RowStore::Allocate(size_t size) {
  size_t aligned_used = (block_used_ + kAlignment - 1) / kAlignment * kAlignment;
  if (blocks_.empty() || aligned_used + size > block_size_) {
    size_t next = blocks_.empty() ? kFirstBlockSize : std::min(block_size_ * 2, kLargestBlockSize);
    block_size_ = std::max(size, next);
    // Blocks are filled, never resized, so records keep their addresses.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size_));
    aligned_used = 0;
  }
  char* record = blocks_.back().get() + aligned_used;
  block_used_ = aligned_used + size;
  return record;
}

uint32_t RowStore::Offset(int row, size_t index) const {
  uint32_t offset = 0;
  std::memcpy(&offset, rows_.at(static_cast<size_t>(row)) + index * sizeof(uint32_t),
              sizeof(offset));
  return offset;
}

std::string_view RowStore::Value(int row, int column) const {
  const auto index = static_cast<size_t>(column);
  const char* data =
      rows_.at(static_cast<size_t>(row)) + static_cast<size_t>(column_count_) * sizeof(uint32_t);
  uint32_t begin = index == 0 ? 0 : (Offset(row, index - 1) & ~kNullBit);
  uint32_t end = Offset(row, index) & ~kNullBit;
  return std::string_view(data + begin, end - begin);
}

bool RowStore::IsNull(int row, int column) const {
  return (Offset(row, static_cast<size_t>(column)) & kNullBit) != 0;
}

}  // namespace kavrelin::oracle
