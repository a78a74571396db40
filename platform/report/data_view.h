// DataView: how the report engine sees a dataset. The engine reads data only
// through this interface; the data module adapts its datasets to it (its data
// sources), and tests give it small in-memory tables.
#pragma once

#include <string>

namespace kavrelin::engine {

// How a value is formatted when a template gives no display format.
enum class ValueKind { Text, Integer, Number, DateTime, Memo, Blob };

class DataView {
 public:
  virtual ~DataView() = default;

  virtual bool Active() const = 0;
  // Open throws on failure (any std::exception); the engine turns that into
  // its "Could not open DataSet." error.
  virtual void Open() = 0;
  virtual void Close() = 0;

  virtual int FieldCount() const = 0;
  virtual std::string FieldName(int index) const = 0;
  virtual ValueKind FieldKind(int index) const = 0;
  virtual int FieldSize(int index) const = 0;  // characters; 0 when unknown

  // The current row. Null reads as empty text; Blob fields give their bytes.
  virtual std::string FieldText(int index) const = 0;
  virtual bool FieldIsNull(int index) const = 0;

  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;

  // Linked sub-reports. A view that can give just the rows whose field
  // equals value by running its query again (a dataset whose one bind
  // variable is named as the field) does so and returns true; any other
  // view returns false and is read whole. The engine compares each row with
  // the master's values either way. RestoreLinks puts a view that ran again
  // back on the rows it had before; the pipeline calls it when a report ends.
  virtual bool OpenForLink(const std::string& /*field*/, const std::string& /*value*/) {
    return false;
  }
  virtual void RestoreLinks() {}
};

}  // namespace kavrelin::engine
