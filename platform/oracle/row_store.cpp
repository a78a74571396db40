#include "platform/oracle/row_store.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

// Blocks grow from small (an on-demand dataset may hold one row) to large
// (a full fetch of many rows), doubling each time.
constexpr size_t kFirstBlockSize = size_t{16} << 10;
constexpr size_t kLargestBlockSize = size_t{1} << 20;
constexpr size_t kAlignment = alignof(uint32_t);
// Large blocks freed by one result are kept for the next, up to this many
// bytes in the process (the largest): a report reopens its datasets for
// every member, and memory the allocator gave back to the system costs a
// page fault per 4 KiB when it is touched again (a tenth of a full fetch's
// time, and most of reading a long value).
constexpr size_t kPooledBytes = size_t{16} << 20;

// A block that holds a value longer than the largest block is rounded up
// to whole largest blocks, so that the next value of about its size can
// take it from the pool.
size_t RoundedBlockSize(size_t size) {
  if (size <= kLargestBlockSize) return size;
  return (size + kLargestBlockSize - 1) / kLargestBlockSize * kLargestBlockSize;
}

class BlockPool {
 public:
  static BlockPool& Instance() {
    static BlockPool* pool = new BlockPool();  // never destroyed: blocks may return at exit
    return *pool;
  }
  // The smallest kept block of at least `size` bytes, and its size; null
  // when none is.
  std::unique_ptr<char[]> Take(size_t size, size_t& taken_size) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto best = blocks_.end();
    for (auto at = blocks_.begin(); at != blocks_.end(); ++at) {
      if (at->size >= size && (best == blocks_.end() || at->size < best->size)) best = at;
    }
    if (best == blocks_.end()) return nullptr;
    std::unique_ptr<char[]> block = std::move(best->data);
    taken_size = best->size;
    bytes_ -= best->size;
    blocks_.erase(best);
    return block;
  }
  void Give(std::unique_ptr<char[]> block, size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.push_back({std::move(block), size});
    bytes_ += size;
    while (bytes_ > kPooledBytes) {
      auto smallest = std::min_element(
          blocks_.begin(), blocks_.end(),
          [](const Kept& left, const Kept& right) { return left.size < right.size; });
      bytes_ -= smallest->size;
      blocks_.erase(smallest);
    }
  }

 private:
  struct Kept {
    std::unique_ptr<char[]> data;
    size_t size;
  };
  std::mutex mutex_;
  std::vector<Kept> blocks_;
  size_t bytes_ = 0;
};

}  // namespace

RowStore::RowStore(int column_count)
    : column_count_(column_count),
      offsets_size_(static_cast<size_t>(column_count) * sizeof(uint32_t)) {}

RowStore::~RowStore() {
  for (size_t index = 0; index < blocks_.size(); ++index) {
    if (block_sizes_[index] >= kLargestBlockSize)
      BlockPool::Instance().Give(std::move(blocks_[index]), block_sizes_[index]);
  }
}

void RowStore::EndRow() {
  if (row_ == nullptr) Reserve(0);
  if (row_count_ % kRowsPerChunk == 0) {
    row_chunks_.push_back(std::make_unique_for_overwrite<const char*[]>(kRowsPerChunk));
  }
  row_chunks_.back()[row_count_ % kRowsPerChunk] = row_;
  ++row_count_;
  block_used_ = static_cast<size_t>(row_ - blocks_.back().get()) + offsets_size_ + row_data_;
  row_ = nullptr;
  row_data_ = 0;
  room_ = 0;
  column_ = 0;
}

void RowStore::Reserve(size_t size, size_t keep) {
  if (row_data_ + size >= kNullBit) throw OracleError("A row is too large to be read");
  const size_t needed = offsets_size_ + row_data_ + size;
  if (row_ == nullptr && !blocks_.empty()) {
    const size_t aligned_used = (block_used_ + kAlignment - 1) / kAlignment * kAlignment;
    if (aligned_used + needed <= block_size_) row_ = blocks_.back().get() + aligned_used;
  }
  char* block_end = blocks_.empty() ? nullptr : blocks_.back().get() + block_size_;
  if (row_ == nullptr || row_ + needed > block_end) {
    const size_t next =
        blocks_.empty() ? kFirstBlockSize : std::min(block_size_ * 2, kLargestBlockSize);
    // Blocks are filled, never resized, so records keep their addresses.
    const size_t wanted = RoundedBlockSize(std::max(needed, next));
    size_t block_size = wanted;
    std::unique_ptr<char[]> block =
        wanted >= kLargestBlockSize ? BlockPool::Instance().Take(wanted, block_size) : nullptr;
    if (!block) block = std::make_unique_for_overwrite<char[]>(wanted);
    if (row_ != nullptr) std::memcpy(block.get(), row_, offsets_size_ + row_data_ + keep);
    block_size_ = block_size;
    blocks_.push_back(std::move(block));
    block_sizes_.push_back(block_size);
    row_ = blocks_.back().get();
    block_end = row_ + block_size_;
  }
  room_ = static_cast<size_t>(block_end - (row_ + offsets_size_ + row_data_));
}

const char* RowStore::Record(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= row_count_) throw std::out_of_range("RowStore row");
  const auto index = static_cast<size_t>(row);
  return row_chunks_[index / kRowsPerChunk][index % kRowsPerChunk];
}

uint32_t RowStore::Offset(int row, size_t index) const {
  uint32_t offset = 0;
  std::memcpy(&offset, Record(row) + index * sizeof(uint32_t), sizeof(offset));
  return offset;
}

std::string_view RowStore::Value(int row, int column) const {
  const auto index = static_cast<size_t>(column);
  const char* data = Record(row) + static_cast<size_t>(column_count_) * sizeof(uint32_t);
  uint32_t begin = index == 0 ? 0 : (Offset(row, index - 1) & ~kNullBit);
  uint32_t end = Offset(row, index) & ~kNullBit;
  return std::string_view(data + begin, end - begin);
}

bool RowStore::IsNull(int row, int column) const {
  return (Offset(row, static_cast<size_t>(column)) & kNullBit) != 0;
}

}  // namespace kavrelin::oracle
