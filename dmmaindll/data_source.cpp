/*
 * Presents an Oracle dataset to the report engine, with the dataset's field types mapped to the
 * engine's value kinds. Most calls pass straight through; the state kept here serves master-detail
 * links. OpenForLink binds a master value to the dataset's single variable and reopens it, once
 * per value, and RestoreLinks afterwards puts back what the first link found.
 */
#include "dmmaindll/data_source.h"

#include <utility>

#include "platform/oracle/oracle_error.h"
#include "platform/oracle/variable_list.h"
#include "platform/report/decimal.h"
#include "platform/report/name_match.h"

namespace kavrelin {
namespace {

engine::ValueKind KindOf(oracle::FieldType type) {
  switch (type) {
    case oracle::FieldType::Integer:
      return engine::ValueKind::Integer;
    case oracle::FieldType::Number:
      return engine::ValueKind::Number;
    case oracle::FieldType::String:
      return engine::ValueKind::Text;
    case oracle::FieldType::Memo:
      return engine::ValueKind::Memo;
    case oracle::FieldType::DateTime:
      return engine::ValueKind::DateTime;
    case oracle::FieldType::Blob:
      return engine::ValueKind::Blob;
  }
  // Reached only by a value outside the cases above, which is then read as text.
  return engine::ValueKind::Text;
}

}  // namespace

DataSource::DataSource(std::string name, oracle::OracleDataSet& dataset)
    : name_(std::move(name)), dataset_(dataset) {}

bool DataSource::Active() const { return dataset_.Active(); }
void DataSource::Open() { dataset_.Open(); }
void DataSource::Close() { dataset_.Close(); }

// A closed dataset has no fields to offer; the pipeline keeps its declared
// ones until the dataset opens.
int DataSource::FieldCount() const { return dataset_.Active() ? dataset_.FieldCount() : 0; }
std::string DataSource::FieldName(int index) const { return dataset_.Fields(index).FieldName(); }
engine::ValueKind DataSource::FieldKind(int index) const {
  return KindOf(dataset_.Fields(index).DataType());
}

int DataSource::FieldSize(int index) const {
  const oracle::Field& field = dataset_.Fields(index);
  // Only String fields report a length; 0 stands for every other type.
  return field.DataType() == oracle::FieldType::String ? field.Size() : 0;
}

std::string DataSource::FieldText(int index) const { return dataset_.Fields(index).AsString(); }
bool DataSource::FieldIsNull(int index) const { return dataset_.Fields(index).IsNull(); }
void DataSource::First() { dataset_.First(); }
void DataSource::Next() { dataset_.Next(); }
// A closed dataset counts as ended, so a loop over a link that matched nothing makes no pass.
bool DataSource::Eof() const { return !dataset_.Active() || dataset_.Eof(); }

// False means the link does not fit this dataset, which is left untouched; true means the link was
// taken, even if no rows follow.
bool DataSource::OpenForLink(const std::string& field, const std::string& value) {
  if (dataset_.VariableCount() != 1) return false;
  if (!engine::SameName(oracle::NormaliseVariableName(field), dataset_.VariableName(0)))
    return false;
  // Saved on the first link only: after linking 1003, a link to 1004 would otherwise save 1003 as
  // the original.
  if (!linked_) {
    saved_value_ = dataset_.VariableText(0);
    was_active_ = dataset_.Active();
    linked_ = true;
  }
  // A number field's value may read "1003.0"; an integer variable wants 1003.
  std::string bound = value;
  if (const std::optional<engine::Decimal> number = engine::Decimal::Parse(value))
    bound = number->ToString();
  // Closed before binding, so a refused value cannot leave the previous link's rows showing.
  dataset_.Close();
  try {
    dataset_.SetVariable(0, bound);
  } catch (const oracle::OracleError&) {
    return true;  // a value the variable cannot take matches no row: left closed
  }
  dataset_.Open();
  return true;
}

void DataSource::RestoreLinks() {
  if (!linked_) return;
  // Cleared before the steps that can throw, so a repeated call does nothing and the next link
  // saves afresh.
  linked_ = false;
  dataset_.Close();
  try {
    if (saved_value_) dataset_.SetVariable(0, *saved_value_);
    if (was_active_) dataset_.Open();
  } catch (const std::exception&) {
    // The report is made; the dataset stays closed rather than on another row.
  }
}

}  // namespace kavrelin
