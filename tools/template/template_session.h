// A template author's session on the real store: the data module logged on
// as the library logs on (the server name from the registry, the report
// account from the library's settings), and one report run's data for a
// member without the dialogs, for "template preview" and "template new".
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/page.h"
#include "tools/template/template_fit.h"

namespace kavrelin {
class Tdm_DLLRapor;
}

namespace kavrelin::tools {

// The stored query gave the member no row: a run would make no report.
class NoRowsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Logs on and reads the address setting; throws std::exception with the
// session's reason (never the password).
void LogOnAsLibrary(Tdm_DLLRapor& module);

// What a preview run needs: the member, the stored query (sql_id), and the
// item whose field labels and SQL id a run would use (-1: none).
struct PreviewRun {
  std::string member;
  std::string sql_id;  // empty: the item's own SQLID
  int item_id = -1;
};

// The SQL id a run uses: sql_id, else the item's. Throws when neither is given.
std::string RunSqlId(Tdm_DLLRapor& module, const PreviewRun& run);

// What a member's run offers a template, from a probe of the run's steps
// (tools/run_probe.h): each pipeline's fields, the faults of the run itself
// (none when it gets to its print), and whether the stored query gave the
// member a row. The pipelines stay open in the module, as the run left them,
// and while the probe lives the fields dialog's (empty) answers stay in force.
struct MemberData {
  std::unique_ptr<RunProbe> probe;
  OfferedPipelines pipelines;
  OfferedPictures pictures;
  std::vector<std::string> run_problems;
  bool has_rows = false;
};

// Takes the run's steps for run's member, stored query and item. Throws
// std::runtime_error when there is no such stored query.
MemberData ProbeMember(Tdm_DLLRapor& module, const PreviewRun& run);

// Loads the template text, checks it against what the store gives the
// member, opens the member's data as a run does (the address filter of the
// store, but the address dialog not shown: all addresses) and lays the
// report out. Throws std::runtime_error whose text gives each fault with
// its place and reason, one per line.
render::Document RenderForMember(Tdm_DLLRapor& module, const std::string& template_text,
                                 const PreviewRun& run);

}  // namespace kavrelin::tools
