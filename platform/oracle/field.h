// Field: one column of an open dataset, or a calculated field. Values are
// read and written as text, the way every caller of this layer uses them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavrelin::oracle {

// The field types a dataset can declare or the driver can report.
enum class FieldType { Integer, Number, String, Memo, DateTime, Blob };

// "Integer", "Float", "String", "Memo", "DateTime", "Blob": the type names
// the type-mismatch message uses.
const char* FieldTypeName(FieldType type);

// A declared (persistent) field: checked against the query at open.
struct FieldDef {
  std::string name;
  FieldType type = FieldType::String;
  int size = 0;           // characters, for String fields
  bool required = false;  // the column is not nullable
  bool calculated = false;
  bool visible = true;
};

class OracleDataSet;

class Field {
 public:
  Field(OracleDataSet& dataset, FieldDef def, int column_index);
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  const std::string& FieldName() const { return def_.name; }
  FieldType DataType() const { return def_.type; }
  int Size() const { return def_.size; }
  bool Required() const { return def_.required; }
  bool Calculated() const { return def_.calculated; }
  bool Visible() const { return def_.visible; }
  void SetVisible(bool visible) { def_.visible = visible; }

  // The value in the current row. Null reads as empty; numbers in their
  // plain decimal form ("12", "-0.5"); dates as "YYYY-MM-DD HH:MM:SS"
  // (the time part dropped when it is midnight); a declared text(n) field
  // gives at most its first n characters.
  std::string AsString() const;
  // The same, but throws OracleError where the declared size would cut the
  // value: for texts that are run, not shown (a stored query cut after n
  // characters could lose its last conditions and still run).
  std::string AsWholeString() const;
  bool IsNull() const;
  // Writes the current row's value; strings are cut to Size() characters
  // (not bytes). Used for calculated fields inside OnCalcFields.
  void SetAsString(const std::string& value);

  // Index of the column in the result set, or -1 for a calculated field.
  int ColumnIndex() const { return column_index_; }
  // Lowers a declared text length to the column's (done at open).
  void SetSize(int size) { def_.size = size; }

 private:
  friend class OracleDataSet;
  // Set at every open: declared fields keep their object across opens.
  void SetColumnIndex(int column_index) { column_index_ = column_index; }
  void SetDeclared() { declared_ = true; }
  // The value as the field's declaration allows it: a text(n) cut to n
  // characters.
  std::string_view Declared(std::string_view value) const;

  OracleDataSet& dataset_;
  FieldDef def_;
  int column_index_;
  bool declared_ = false;  // declared by the module, not taken from the query's columns
};

}  // namespace kavrelin::oracle
