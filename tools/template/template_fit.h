// The fit of a template to the store: what the data module really gives a
// report run (each visible pipeline's fields and their kinds, after a probe
// of the run's own steps for one member, tools/template/run_probe.h) against every
// pipeline, field, link and aggregate the template names, and its fonts.
// Used by template check, import, preview and new.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/report/data_view.h"
#include "platform/report/template_model.h"
#include "tools/template/run_probe.h"

namespace kavrelin {
class Tdm_DLLRapor;
}

namespace kavrelin::tools {

// A field as the pipeline names it, for lists shown to authors.
struct OfferedField {
  std::string name;
  engine::ValueKind kind = engine::ValueKind::Text;
  int size = 0;  // characters; 0 when unknown
};

struct PipelineFields {
  std::string name;                   // as the data module names it
  std::vector<OfferedField> columns;  // in the pipeline's order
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

// The store's shared pictures (rb_resim) that image components may name.
struct OfferedPicture {
  std::string description;
  std::string problem;  // why it cannot be shown; empty when it can
};
struct OfferedPictures {
  std::map<std::string, OfferedPicture> by_key;  // keys exactly as stored
  std::string read_error;                        // rb_resim could not be read
};

// Every picture of rb_resim, each decoded once to see that it can be shown.
OfferedPictures CollectPictures(Tdm_DLLRapor& module);

// Puts the address dataset on fixed SQL 1, the text every run starts from.
void UseAddressQuery(Tdm_DLLRapor& module);

// Loads stored query sql_id into DsRapor as a report run does (its first
// bind variable declared as text), and puts the address dataset on fixed
// SQL 1. Throws std::runtime_error when rb_sql has no such row; item_id (or
// -1) only names the item in that message.
void PrepareStoredQuery(Tdm_DLLRapor& module, const std::string& sql_id, int item_id);

// A stored query id as the store gives it (a NUMBER column may read as "3"
// or "3.0") or as typed; none when it is not a whole number.
std::optional<int32_t> StoredQueryId(const std::string& text);

// What each pipeline offers (or why it cannot open) after run's steps: a
// pipeline whose dataset a step could not open keeps that step's error, one
// whose dataset no step opened is opened as a report opens it.
OfferedPipelines CollectPipelines(Tdm_DLLRapor& module, const ProbedRun& run);

// A fault at its place in the template, as the loader names places
// ("template.groups[0].footer.components[1]") and why.
struct TemplateFault {
  std::string path;
  std::string reason;
};

// Every fault of the template against them at its place, fonts first;
// empty when it fits. An image key that pictures does not hold as a picture
// that can be shown is a fault.
std::vector<TemplateFault> FitFaults(const engine::Template& report_template,
                                     OfferedPipelines pipelines,
                                     const OfferedPictures& pictures = {});

// The same as lines for a person, each once, fonts first; empty when it fits.
std::vector<std::string> FitProblems(const engine::Template& report_template,
                                     OfferedPipelines pipelines,
                                     const OfferedPictures& pictures = {});

}  // namespace kavrelin::tools
