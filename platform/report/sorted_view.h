// SortedView: the rows of a data view in the template's own order. It reads
// its source's rows once, when it is first walked, and gives them ordered
// by its keys (stable: ties keep the source's order); everything else it
// asks the source. The layout engine puts one over the main pipeline of a
// template with a sort.
#pragma once

#include <string>
#include <vector>

#include "platform/report/data_view.h"
#include "platform/report/template_model.h"

namespace kavrelin::engine {

// A sort key on a field of the view, by index.
struct ViewSortKey {
  int field_index = -1;
  bool descending = false;
  Collation collation = Collation::Turkish;
};

class SortedView final : public DataView {
 public:
  // The view does not own the source, which must outlive it.
  SortedView(DataView& source, std::vector<ViewSortKey> keys);

  bool Active() const override { return source_.Active(); }
  void Open() override { source_.Open(); }
  void Close() override { source_.Close(); }
  int FieldCount() const override { return source_.FieldCount(); }
  std::string FieldName(int index) const override { return source_.FieldName(index); }
  ValueKind FieldKind(int index) const override { return source_.FieldKind(index); }
  int FieldSize(int index) const override { return source_.FieldSize(index); }

  std::string FieldText(int index) const override;
  bool FieldIsNull(int index) const override;
  void First() override;
  void Next() override;
  bool Eof() const override;

 private:
  struct Row {
    std::vector<std::string> texts;
    std::vector<bool> nulls;
  };
  void Load();
  bool Before(const Row& left, const Row& right) const;

  DataView& source_;
  std::vector<ViewSortKey> keys_;
  std::vector<Row> rows_;
  std::vector<std::size_t> order_;
  std::size_t current_ = 0;
  bool loaded_ = false;
};

// Compares two values of one kind of field as a sort key does, going up:
// negative, zero or positive. Empty values come after every other.
int CompareForSort(const std::string& left, const std::string& right, ValueKind kind,
                   Collation collation);

}  // namespace kavrelin::engine
