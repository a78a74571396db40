/*
 * Copies the rows of another view into memory and gives them out in the order of a list of sort
 * keys. The first call of First loads and sorts; later calls only go back to the start, so the
 * source is read once. Sorting arranges a list of row indexes, and the current position counts
 * along that list, not along the stored rows. The source is held by reference and must outlive
 * this view.
 */
#include "platform/report/sorted_view.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "platform/report/decimal.h"
#include "platform/sys/turkish_collation.h"

namespace kavrelin::engine {

// Negative puts left first. An empty text sorts after any other, so "" against "5" gives 1, and
// two empty ones are equal.
int CompareForSort(const std::string& left, const std::string& right, ValueKind kind,
                   Collation collation) {
  if (left.empty() || right.empty())
    return left.empty() == right.empty() ? 0 : left.empty() ? 1 : -1;
  if (kind == ValueKind::Integer || kind == ValueKind::Number) {
    const std::optional<Decimal> a = Decimal::Parse(left);
    const std::optional<Decimal> b = Decimal::Parse(right);
    // By value 9 comes before 10, where text order would reverse them; if either side does not
    // parse, both are compared as text below.
    if (a && b) return Decimal::Compare(*a, *b);
  }
  // Dates read as "YYYY-MM-DD HH:MM:SS", which sorts as text does.
  if (kind == ValueKind::DateTime || collation == Collation::Binary) return left.compare(right);
  return sys::CompareTurkish(left, right);
}

SortedView::SortedView(DataView& source, std::vector<ViewSortKey> keys)
    : source_(source), keys_(std::move(keys)) {}

void SortedView::Load() {
  loaded_ = true;
  rows_.clear();
  if (!source_.Active()) return;
  const int count = source_.FieldCount();
  for (source_.First(); !source_.Eof(); source_.Next()) {
    Row row;
    row.texts.reserve(static_cast<std::size_t>(count));
    row.nulls.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
      row.texts.push_back(source_.FieldText(index));
      row.nulls.push_back(source_.FieldIsNull(index));
    }
    rows_.push_back(std::move(row));
  }
  order_.resize(rows_.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  // Stable, so rows with equal keys keep their source order: B, A, A sorted ascending gives the
  // indexes 1, 2, 0.
  std::stable_sort(order_.begin(), order_.end(), [this](std::size_t left, std::size_t right) {
    return Before(rows_[left], rows_[right]);
  });
}

bool SortedView::Before(const Row& left, const Row& right) const {
  for (const ViewSortKey& key : keys_) {
    const auto slot = static_cast<std::size_t>(key.field_index);
    int order = CompareForSort(left.texts[slot], right.texts[slot],
                               source_.FieldKind(key.field_index), key.collation);
    // The sign is turned for empty texts too, so a descending key puts them first.
    if (key.descending) order = -order;
    if (order != 0) return order < 0;
  }
  // Rows equal on every key must give false, as the sort needs a strict ordering.
  return false;
}

std::string SortedView::FieldText(int index) const {
  // Eof is tested first because order_ may only be indexed while the position is on a row.
  if (Eof() || index < 0 || index >= static_cast<int>(rows_[order_[current_]].texts.size()))
    return "";
  return rows_[order_[current_]].texts[static_cast<std::size_t>(index)];
}

bool SortedView::FieldIsNull(int index) const {
  if (Eof() || index < 0 || index >= static_cast<int>(rows_[order_[current_]].nulls.size()))
    return true;
  return rows_[order_[current_]].nulls[static_cast<std::size_t>(index)];
}

void SortedView::First() {
  if (!loaded_) Load();
  current_ = 0;
}

void SortedView::Next() {
  if (current_ < order_.size()) ++current_;
}

// Before the first call of First the view counts as at its end, so fields read as empty and null.
bool SortedView::Eof() const { return !loaded_ || current_ >= order_.size(); }

}  // namespace kavrelin::engine
