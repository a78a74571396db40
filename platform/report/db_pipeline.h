// DBPipeline: the engine's database pipeline. A template names a pipeline by
// its component name and reads fields by name; the pipeline reads one
// DataView.
#pragma once

#include <string>
#include <vector>

#include "platform/report/data_view.h"

namespace kavrelin::engine {

// A field the pipeline declares before its data view first opens.
struct PipelineField {
  std::string field_name;
  std::string field_alias;
  int field_length = 0;
  int display_width = 0;
  int position = 0;
};

class DBPipeline {
 public:
  // The pipeline does not own the view; the view outlives the pipeline.
  DBPipeline(std::string name, DataView* data_view);
  DBPipeline(const DBPipeline&) = delete;
  DBPipeline& operator=(const DBPipeline&) = delete;

  const std::string& Name() const { return name_; }
  DataView* View() const { return data_view_; }

  std::string UserName;          // shown to designers; used in error texts
  bool Visible = true;           // offered to templates
  bool OpenDataSource = true;    // open a closed view when the report opens
  bool CloseDataSource = false;  // close it when the report ends
  bool AutoCreateFields = true;  // take the field list from the view
  bool SkipWhenNoRecords = true;
  bool RefreshAfterPost = false;  // nothing is ever posted: no effect

  void DeclareField(PipelineField field) { declared_fields_.push_back(std::move(field)); }
  // The field names: declared ones until the view has opened, then the view's.
  std::vector<std::string> FieldNames() const;
  // Opens the view when needed. Throws engine::ReportError "Cannot generate
  // report.\r\n\r\nCould not open DataSet.: <UserName>" when it cannot; where
  // the view's own open failed, that error is nested in it.
  void OpenForReport();
  void EndReport();
  // Index of a field in the view, case ignored; -1 when absent.
  int FieldIndex(const std::string& field_name) const;

 private:
  std::string name_;
  DataView* data_view_;
  std::vector<PipelineField> declared_fields_;
};

}  // namespace kavrelin::engine
