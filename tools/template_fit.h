// The fit of a template to the store: what the data module really gives a
// report run (each visible pipeline's fields and their kinds, opened for one
// member) against every pipeline, field, link and aggregate the template
// names, and its fonts. Used by template check, preview and new. The steps
// a run takes to get there are the run's own (report/report_run.h).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/report/data_view.h"
#include "platform/report/template_model.h"

namespace kavrelin {
class Tdm_DLLRapor;
}

namespace kavrelin::tools {

struct PipelineFields {
  bool visible = true;
  std::string open_error;
  std::map<std::string, engine::ValueKind> fields;  // by lower-case name
  // Text fields none of whose values is other than a number (none at all,
  // without rows): a computed column that a driver describes as text, as the
  // SQLite driver can.
  std::set<std::string> numeric_text;  // lower-case names
};

// By lower-case pipeline name.
using OfferedPipelines = std::map<std::string, PipelineFields>;

// Puts the address dataset on fixed SQL 1, the text every run starts from.
void UseAddressQuery(Tdm_DLLRapor& module);

// Loads stored query sql_id into DsRapor as a report run does (its first
// bind variable declared as text), and puts the address dataset on fixed
// SQL 1. Throws std::runtime_error when rb_sql has no such row; item_id (or
// -1) only names the item in that message.
void PrepareStoredQuery(Tdm_DLLRapor& module, const std::string& sql_id, int item_id);

// Opens each pipeline's dataset for the member and notes what it offers
// (or why it cannot open). The item pipeline is opened on item_id.
OfferedPipelines CollectPipelines(Tdm_DLLRapor& module, const std::string& member, int item_id);

// Every fault of the template against them, each once, fonts first; empty
// when it fits.
std::vector<std::string> FitProblems(const engine::Template& report_template,
                                     OfferedPipelines pipelines);

}  // namespace kavrelin::tools
