// InMemoryDataViewFake: a DataView over a table held in memory, for engine
// tests that need no database. It counts opens and closes so tests see what
// the engine did to the dataset, and can be told to fail on open.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/data_view.h"

namespace kavrelin::engine::testing {

struct FakeColumn {
  std::string name;
  ValueKind kind = ValueKind::Text;
};

class InMemoryDataViewFake final : public DataView {
 public:
  InMemoryDataViewFake(std::vector<FakeColumn> columns, std::vector<std::vector<std::string>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}

  bool fail_open = false;
  int open_count = 0;
  int close_count = 0;
  // Fields seen while closed (a dataset's declared fields); empty: none.
  bool fields_when_closed = false;

  void SetRows(std::vector<std::vector<std::string>> rows) { rows_ = std::move(rows); }

  bool Active() const override { return active_; }
  void Open() override {
    if (fail_open) throw std::runtime_error("ORA-00942: table or view does not exist");
    ++open_count;
    active_ = true;
    row_ = 0;
  }
  void Close() override {
    ++close_count;
    active_ = false;
  }
  int FieldCount() const override {
    return active_ || fields_when_closed ? static_cast<int>(columns_.size()) : 0;
  }
  std::string FieldName(int index) const override { return columns_.at(Slot(index)).name; }
  ValueKind FieldKind(int index) const override { return columns_.at(Slot(index)).kind; }
  int FieldSize(int) const override { return 0; }
  std::string FieldText(int index) const override {
    if (!active_ || row_ >= rows_.size()) return "";
    return rows_[row_].at(Slot(index));
  }
  bool FieldIsNull(int index) const override { return FieldText(index).empty(); }
  void First() override { row_ = 0; }
  void Next() override {
    if (row_ < rows_.size()) ++row_;
  }
  bool Eof() const override { return !active_ || row_ >= rows_.size(); }

 private:
  static std::size_t Slot(int index) { return static_cast<std::size_t>(index); }

  std::vector<FakeColumn> columns_;
  std::vector<std::vector<std::string>> rows_;
  bool active_ = false;
  std::size_t row_ = 0;
};

}  // namespace kavrelin::engine::testing
