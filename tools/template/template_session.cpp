#include "tools/template/template_session.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"
#include "platform/sys/registry.h"
#include "platform/sys/secret.h"
#include "report/report_run.h"
#include "tools/template/run_probe.h"
#include "tools/template/template_fit.h"

namespace kavrelin::tools {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text.push_back('\n');
    text.append(line);
  }
  return text;
}

// Through the process's shared templates, so the report's own load of the
// same bytes below finds this one instead of parsing them again.
std::shared_ptr<const engine::Template> LoadWithPlace(const std::string& template_text) {
  try {
    return engine::LoadSharedTemplate(template_text);
  } catch (const engine::TemplateFormatError& error) {
    std::string text = error.what();
    text.append(": ").append(error.Detail());
    throw std::runtime_error(text);
  }
}

}  // namespace

void LogOnAsLibrary(Tdm_DLLRapor& module) {
  module.RegOku();
  const std::unique_ptr<sys::Registry> registry = sys::CreateRegistry();
  sys::LibrarySettings settings = sys::ReadLibrarySettings(*registry);
  module.euOracleSession.SetLogonUsername(settings.report_user_name);
  module.euOracleSession.SetLogonPassword(std::move(settings.report_password));
  module.euOracleSession.SetLogonDatabase(module.ServerName);
  module.euOracleSession.SetQueryTimeLimit(std::chrono::seconds(settings.query_timeout_seconds));
  try {
    module.euOracleSession.LogOn();
  } catch (const std::exception& error) {
    throw std::runtime_error("logon to '" + module.ServerName + "' failed: " + error.what());
  }
  module.AdresParametre = module.tanimgetir("ADRES_PARAMETRE");
}

std::string RunSqlId(Tdm_DLLRapor& module, const PreviewRun& run) {
  if (!run.sql_id.empty()) return run.sql_id;
  if (run.item_id < 0) throw std::runtime_error("which stored query: give --sql ID or --item ID");
  module.Oraitem1.Close();
  module.Oraitem1.SetVariable(0, std::to_string(run.item_id));
  module.Oraitem1.Open();
  if (module.Oraitem1.Eof())
    throw std::runtime_error("rb_item has no item " + std::to_string(run.item_id));
  return module.Oraitem1.FieldByName("SQLID").AsString();
}

MemberData ProbeMember(Tdm_DLLRapor& module, const PreviewRun& run) {
  const std::string sql_id = RunSqlId(module, run);
  const std::optional<int32_t> stored_query = StoredQueryId(sql_id);
  if (!stored_query) throw std::runtime_error("rb_sql has no stored query " + sql_id);
  // The run's steps up to the print; the operator's address dialog is not
  // shown while writing (all addresses), the fields dialog is answered
  // with empty fields.
  MemberData data;
  data.probe = std::make_unique<RunProbe>(module);
  ProbedRun probed = data.probe->Run(run.member, *stored_query, run.item_id < 0 ? 0 : run.item_id);
  // A preview of a stored query alone has no item to look up.
  if (run.item_id < 0)
    std::erase_if(probed.notes, [](const StepText& note) { return note.step == "Oraitem1"; });
  data.pipelines = CollectPipelines(module, probed);
  data.pictures = CollectPictures(module);
  data.run_problems = RunProblems(probed);
  data.has_rows = module.DsRapor.RecordCount() != 0;
  return data;
}

render::Document RenderForMember(Tdm_DLLRapor& module, const std::string& template_text,
                                 const PreviewRun& run) {
  const std::shared_ptr<const engine::Template> report_template = LoadWithPlace(template_text);
  MemberData data = ProbeMember(module, run);
  std::vector<std::string> problems =
      FitProblems(*report_template, std::move(data.pipelines), data.pictures);
  problems.insert(problems.end(), data.run_problems.begin(), data.run_problems.end());
  if (!problems.empty()) throw std::runtime_error(Joined(problems));
  if (!data.has_rows) {
    std::string reason = "the stored query gives no row for member ";
    reason.append(run.member).append(": a run would show \"").append(kNoRowsMessage).append("\"");
    throw NoRowsError(reason);
  }
  module.Rb_Rapor.LoadFromBytes(template_text);
  return module.Rb_Rapor.Generate();
}

}  // namespace kavrelin::tools
