#include "dmmaindll/data_source.h"

namespace kavrelin {

DataSource::DataSource(std::string name, oracle::OracleDataSet& dataset)
    : name_(std::move(name)), dataset_(dataset) {}

bool DataSource::Active() const { return dataset_.Active(); }
void DataSource::Open() { dataset_.Open(); }
void DataSource::Close() { dataset_.Close(); }
int DataSource::FieldCount() const { return 0; }
std::string DataSource::FieldName(int) const { return {}; }
engine::ValueKind DataSource::FieldKind(int) const { return engine::ValueKind::Text; }
int DataSource::FieldSize(int) const { return 0; }
std::string DataSource::FieldText(int) const { return {}; }
bool DataSource::FieldIsNull(int) const { return true; }
void DataSource::First() {}
void DataSource::Next() {}
bool DataSource::Eof() const { return true; }

}  // namespace kavrelin
