#include "platform/report/db_pipeline.h"

#include <exception>

#include "platform/report/name_match.h"
#include "platform/report/report_error.h"
#include "platform/sys/diagnostic_log.h"

namespace kavrelin::engine {

// The engine's message puts two line breaks, each the Windows pair CR LF as
// message boxes show them, between its two sentences.
const char* const kCannotGenerateReport =
    "Cannot generate report.\r\n\r\nCould not open DataSet.: ";

DBPipeline::DBPipeline(std::string name, DataView* data_view)
    : name_(std::move(name)), data_view_(data_view) {}

std::vector<std::string> DBPipeline::FieldNames() const {
  std::vector<std::string> names;
  const bool from_view =
      data_view_ && AutoCreateFields && (data_view_->Active() || data_view_->FieldCount() > 0);
  if (from_view) {
    const int count = data_view_->FieldCount();
    for (int index = 0; index < count; ++index) names.push_back(data_view_->FieldName(index));
    return names;
  }
  for (const PipelineField& field : declared_fields_) names.push_back(field.field_name);
  return names;
}

void DBPipeline::OpenForReport() {
  if (!data_view_) throw ReportError(kCannotGenerateReport + UserName);
  if (data_view_->Active()) return;
  if (!OpenDataSource) throw ReportError(kCannotGenerateReport + UserName);
  try {
    data_view_->Open();
  } catch (const std::exception& error) {
    // The user sees the engine's own text; the database's reason is for
    // the administrator, and nested for the template tools to name.
    sys::Diagnostic("pipeline " + UserName + " could not be opened: " + error.what());
    std::throw_with_nested(ReportError(kCannotGenerateReport + UserName));
  }
  if (!data_view_->Active()) throw ReportError(kCannotGenerateReport + UserName);
}

void DBPipeline::EndReport() {
  if (data_view_) data_view_->RestoreLinks();
  if (CloseDataSource && data_view_ && data_view_->Active()) data_view_->Close();
}

int DBPipeline::FieldIndex(const std::string& field_name) const {
  if (!data_view_) return -1;
  const int count = data_view_->FieldCount();
  for (int index = 0; index < count; ++index)
    if (SameName(data_view_->FieldName(index), field_name)) return index;
  return -1;
}

}  // namespace kavrelin::engine
