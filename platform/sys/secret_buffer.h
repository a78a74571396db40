// SecretBuffer: memory that holds a password only while it is needed and
// wipes it when released. It cannot be copied, only moved (the source is
// left empty), and growing never leaves a stale copy behind: the content is
// copied into a new block and the old one wiped. Whoever hands the secret on
// reads it through View() or Data() and keeps no copy of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace kavrelin::sys {

// Zeroes size bytes at data in a way the compiler may not drop as a dead
// store (explicit_bzero; SecureZeroMemory on Windows).
void WipeMemory(void* data, std::size_t size) noexcept;

template <typename Char>
class SecretBuffer {
 public:
  SecretBuffer() = default;
  explicit SecretBuffer(std::basic_string_view<Char> text) { Append(text); }
  ~SecretBuffer() { Clear(); }
  SecretBuffer(SecretBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  SecretBuffer& operator=(SecretBuffer&& other) noexcept {
    if (this != &other) {
      Clear();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;

  std::basic_string_view<Char> View() const { return {Data(), size_}; }
  // Zero-terminated, never null.
  const Char* Data() const { return data_ != nullptr ? data_ : &kEmpty; }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

  // Room for `capacity` characters, so that appending up to it copies
  // nothing. Throws std::bad_alloc.
  void Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    Char* grown = new Char[capacity + 1]();
    if (data_ != nullptr) std::memcpy(grown, data_, size_ * sizeof(Char));
    Release();
    data_ = grown;
    capacity_ = capacity;
  }
  void Append(std::basic_string_view<Char> text) {
    if (text.empty()) return;
    if (size_ + text.size() > capacity_) Reserve(std::max(size_ + text.size(), capacity_ * 2));
    std::memcpy(data_ + size_, text.data(), text.size() * sizeof(Char));
    size_ += text.size();
    data_[size_] = Char{};
  }
  void PushBack(Char character) { Append(std::basic_string_view<Char>(&character, 1)); }
  // Wipes the content and releases the memory.
  void Clear() noexcept {
    Release();
    size_ = 0;
    capacity_ = 0;
  }

 private:
  void Release() noexcept {
    if (data_ == nullptr) return;
    WipeMemory(data_, (capacity_ + 1) * sizeof(Char));
    delete[] data_;
    data_ = nullptr;
  }

  static constexpr Char kEmpty{};
  Char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A password or other secret as UTF-8 text.
using SecretText = SecretBuffer<char>;

}  // namespace kavrelin::sys
