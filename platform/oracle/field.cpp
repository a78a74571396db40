/*
 * Reads and writes one field of the current row as text, through the dataset's cursor. A
 * calculated field's value is kept in a map under the Field object itself. A column field is
 * looked up first among the edits for its row and column, then in the stored rows, which are not
 * changed here. Declared cuts stored text to the declared length on reading, while SetAsString
 * cuts on writing, so an edit is returned as it stands.
 */
#include "platform/oracle/field.h"

#include "platform/oracle/dataset_cursor.h"
#include "platform/oracle/oracle_error.h"
#include "platform/sys/utf8.h"

namespace kavrelin::oracle {

const char* FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::Integer:
      return "Integer";
    case FieldType::Number:
      return "Float";
    case FieldType::String:
      return "String";
    case FieldType::Memo:
      return "Memo";
    case FieldType::DateTime:
      return "DateTime";
    case FieldType::Blob:
      return "Blob";
  }
  return "Unknown";
}

Field::Field(OracleDataSet& dataset, FieldDef def, int column_index)
    : dataset_(dataset), def_(std::move(def)), column_index_(column_index) {}

std::string Field::AsString() const {
  OracleDataSet::Cursor& cursor = dataset_.CurrentCursor();
  if (def_.calculated) {
    auto found = cursor.calculated.find(this);
    return found == cursor.calculated.end() ? std::string() : found->second;
  }
  if (!dataset_.Active() || !cursor.HasRow() || column_index_ < 0) return {};
  if (!cursor.edits.empty()) {
    auto edit = cursor.edits.find({cursor.current, column_index_});
    if (edit != cursor.edits.end()) return edit->second.value_or(std::string());
  }
  return std::string(Declared(cursor.rows->Value(cursor.current, column_index_)));
}

std::string Field::AsWholeString() const {
  std::string value = AsString();
  // Text cut to n characters still has at least n bytes, so a shorter value was not cut and can be
  // returned at once. With size 5, "abc" leaves here, but "abcde" may be the whole column or the
  // start of "abcdefg".
  if (!declared_ || def_.type != FieldType::String || def_.size <= 0 || def_.calculated ||
      value.size() < static_cast<size_t>(def_.size)) {
    return value;
  }
  OracleDataSet::Cursor& cursor = dataset_.CurrentCursor();
  if (!cursor.edits.empty() && cursor.edits.count({cursor.current, column_index_}) != 0) {
    return value;  // written through SetAsString, already cut
  }
  const std::string_view whole = cursor.rows->Value(cursor.current, column_index_);
  // Declared only ever shortens, so a longer stored value proves a cut: 7 bytes stored against 5
  // returned throws.
  if (whole.size() > value.size()) {
    throw OracleError("The field " + def_.name + " holds " +
                      std::to_string(sys::CharacterCount(whole)) + " characters, more than its " +
                      std::to_string(def_.size) + ": the text is not used cut");
  }
  return value;
}

// A declared text(n) field holds at most n characters, whatever the column
// holds: SQLite does not enforce VARCHAR lengths. Fewer bytes than n cannot
// be more characters, so most values need no count.
std::string_view Field::Declared(std::string_view value) const {
  if (!declared_ || def_.type != FieldType::String || def_.size <= 0) return value;
  if (value.size() <= static_cast<size_t>(def_.size)) return value;
  return sys::FirstCharacters(value, static_cast<size_t>(def_.size));
}

bool Field::IsNull() const {
  OracleDataSet::Cursor& cursor = dataset_.CurrentCursor();
  // A calculated field is null until SetAsString writes it; after that even an empty text counts
  // as a value.
  if (def_.calculated) return cursor.calculated.find(this) == cursor.calculated.end();
  if (!dataset_.Active() || !cursor.HasRow() || column_index_ < 0) return true;
  if (!cursor.edits.empty()) {
    auto edit = cursor.edits.find({cursor.current, column_index_});
    if (edit != cursor.edits.end()) return !edit->second.has_value();
  }
  return cursor.rows->IsNull(cursor.current, column_index_);
}

void Field::SetAsString(const std::string& value) {
  OracleDataSet::Cursor& cursor = dataset_.CurrentCursor();
  std::string stored = value;
  if ((def_.type == FieldType::String) && def_.size > 0) {
    stored = sys::FirstCharacters(value, static_cast<size_t>(def_.size));
  }
  if (def_.calculated) {
    cursor.calculated[this] = stored;
    return;
  }
  // Without a current row there is no key to store the edit under, so the write is dropped
  // silently.
  if (!dataset_.Active() || !cursor.HasRow() || column_index_ < 0) return;
  cursor.edits[{cursor.current, column_index_}] = stored;
}

}  // namespace kavrelin::oracle
