// CodePointTable: a value per code point, made once when first asked for.
// Latin letters, Turkish ones included, sit in a table, so the text of a
// report costs no hashing; the rest in a map. For the per-font glyph and
// advance caches.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <unordered_map>

namespace kavrelin::render {

template <typename Value>
class CodePointTable {
 public:
  // The value for code_point, made with make(code_point) the first time.
  // The reference stays valid while the table lives.
  template <typename Make>
  const Value& Get(char32_t code_point, Make&& make) {
    if (code_point < kTableSize) {
      if (!known_[code_point]) {
        table_[code_point] = make(code_point);
        known_[code_point] = true;
      }
      return table_[code_point];
    }
    auto found = others_.find(code_point);
    if (found != others_.end()) return found->second;
    return others_.emplace(code_point, make(code_point)).first->second;
  }

 private:
  static constexpr std::size_t kTableSize = 0x180;

  std::array<Value, kTableSize> table_{};
  std::bitset<kTableSize> known_;
  std::unordered_map<char32_t, Value> others_;
};

}  // namespace kavrelin::render
