// DataSource: a data module's data source, linking one dataset to the report
// engine. It is the engine's DataView over an OracleDataSet, so pipelines
// read datasets without knowing the Oracle access layer.
#pragma once

#include <optional>
#include <string>

#include "platform/oracle/oracle_dataset.h"
#include "platform/report/data_view.h"

namespace kavrelin {

class DataSource final : public engine::DataView {
 public:
  // The dataset must outlive the data source.
  DataSource(std::string name, oracle::OracleDataSet& dataset);

  const std::string& Name() const { return name_; }
  oracle::OracleDataSet& DataSet() { return dataset_; }

  bool Active() const override;
  void Open() override;
  void Close() override;
  int FieldCount() const override;
  std::string FieldName(int index) const override;
  engine::ValueKind FieldKind(int index) const override;
  int FieldSize(int index) const override;
  std::string FieldText(int index) const override;
  bool FieldIsNull(int index) const override;
  void First() override;
  void Next() override;
  bool Eof() const override;
  // Runs the query again with the value bound when the dataset's one
  // variable is named as the field (KURUMNO for the member's detail
  // datasets); RestoreLinks binds the earlier value and runs it once more.
  bool OpenForLink(const std::string& field, const std::string& value) override;
  void RestoreLinks() override;

 private:
  std::string name_;
  oracle::OracleDataSet& dataset_;
  bool linked_ = false;  // the dataset runs for a master row, not as the run left it
  bool was_active_ = false;
  std::optional<std::string> saved_value_;
};

}  // namespace kavrelin
