// kavrelin template fields: the pipelines that templates may name and the
// fields each gives, read from the data module itself on the configured
// store, as the Markdown that docs/authoring.md carries.
#include <cstdio>
#include <string>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/report/db_pipeline.h"
#include "tools/command/command_line.h"
#include "tools/command/exit_codes.h"
#include "tools/template/template_authoring.h"
#include "tools/template/template_fit.h"
#include "tools/template/template_session.h"

namespace kavrelin::tools {
namespace {

// Logs one data module on and writes Markdown sections to standard output as it goes: the columns
// of a stored query if one was named, then the fixed pipelines, then the shared pictures.
// PrintPipeline opens each dataset for the member and takes the field list from the pipeline's
// view, so the names and types come from the store and not from a list in the code. A failure part
// way ends the command with an error, while the sections already printed remain.
constexpr const char* kCommand = "template fields";

constexpr const char* kHelp =
    R"(usage: kavrelin template fields [--sql ID | --item ID] [--member N]

Prints, as Markdown, every pipeline a template may name and the fields its
dataset gives (name, type; text with its size), opened for member N
(default 0) on the store the library is configured for, as a report run
sees them, then the store's shared pictures an image may name by key
(rb_resim). With --sql ID (a stored query of rb_sql) or --item ID (the
stored query of the item's SQLID), Pip_Rapor comes first: the columns of
that query, run for member N.
)";

// Text alone shows its size: 40 gives text(40) and 0 gives plain text. The last return serves a
// value that matches no case.
std::string KindText(engine::ValueKind kind, int size) {
  switch (kind) {
    case engine::ValueKind::Integer:
      return "integer";
    case engine::ValueKind::Number:
      return "number";
    case engine::ValueKind::Text:
      return size > 0 ? "text(" + std::to_string(size) + ")" : "text";
    case engine::ValueKind::Memo:
      return "memo";
    case engine::ValueKind::DateTime:
      return "date-time";
    case engine::ValueKind::Blob:
      return "blob";
  }
  return "text";
}

void PrintPipeline(engine::DBPipeline& pipeline, oracle::OracleDataSet& dataset,
                   const std::string& member, const std::string& what) {
  // Closed first so that the open below runs the query afresh for this member, even if an earlier
  // step left the dataset open.
  dataset.Close();
  // A single variable is taken to be the member number; a dataset with none or with several is
  // opened with its variables as they stand.
  if (dataset.VariableCount() == 1) dataset.SetVariable(0, member);
  dataset.Open();
  // The caller passes a pipeline together with the dataset behind its view; nothing here compares
  // the two.
  engine::DataView& view = *pipeline.View();
  std::printf("### `%s`\n\n%s (dataset `%s`).\n\n| field | type |\n|---|---|\n",
              pipeline.Name().c_str(), what.c_str(), dataset.Name().c_str());
  for (int index = 0; index < view.FieldCount(); ++index)
    std::printf("| `%s` | %s |\n", view.FieldName(index).c_str(),
                KindText(view.FieldKind(index), view.FieldSize(index)).c_str());
  std::printf("\n");
}

// The pictures of rb_resim by key, with their descriptions, and why one
// cannot be shown.
void PrintPictures(Tdm_DLLRapor& module) {
  const OfferedPictures pictures = CollectPictures(module);
  std::printf(
      "### Shared pictures\n\nThe store's pictures an image names by `key` (`rb_resim`).\n\n");
  // CollectPictures hands a failed read over as text and does not throw, so the reason becomes
  // part of the Markdown and the command still succeeds.
  if (!pictures.read_error.empty()) {
    std::printf("rb_resim cannot be read: %s\n\n", pictures.read_error.c_str());
    return;
  }
  std::printf("| key | description |\n|---|---|\n");
  for (const auto& [key, picture] : pictures.by_key) {
    std::string description = picture.description;
    // A picture that cannot be decoded keeps its row, since its key does exist in the store.
    if (!picture.problem.empty()) description += " (cannot be shown: " + picture.problem + ")";
    std::printf("| `%s` | %s |\n", key.c_str(), description.c_str());
  }
  std::printf("\n");
}

}  // namespace

int RunTemplateFields(const Arguments& arguments) {
  // An empty sql_id or item_id stands for an option not given and skips its check below; the
  // parser refuses the two together.
  std::string member = "0", sql_id, item_id;
  auto app = NewCommandLine(kCommand);
  app->add_option("--member", member);
  auto* sql_option = app->add_option("--sql", sql_id);
  app->add_option("--item", item_id)->excludes(sql_option);
  if (const std::optional<int> answered = ParseOrAnswer(*app, arguments, kCommand, kHelp))
    return *answered;
  if (!IsNumberArgument(member)) return UsageFailure(kCommand, "--member needs a member number");
  if (!sql_id.empty() && !IsNumberArgument(sql_id))
    return UsageFailure(kCommand, "--sql needs the id of a stored query");
  if (!item_id.empty() && !IsNumberArgument(item_id))
    return UsageFailure(kCommand, "--item needs the id of an item");
  Tdm_DLLRapor module;
  try {
    // Has a try of its own so that a failed logon ends with kLogonFailed and a later fault with
    // kFailed.
    LogOnAsLibrary(module);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template fields: %s\n", error.what());
    return kLogonFailed;
  }
  try {
    if (!sql_id.empty() || !item_id.empty()) {
      // The run's stored query, loaded and bound as a run does.
      PreviewRun run;
      run.member = member;
      run.sql_id = sql_id;
      // With -1 PrepareStoredQuery words its error around the query id alone; from 0 up it names
      // the item as well.
      run.item_id = item_id.empty() ? -1 : std::stoi(item_id);
      const std::string query = RunSqlId(module, run);
      PrepareStoredQuery(module, query, run.item_id);
      std::string what = "The run's stored query " + query;
      // Has to follow PrepareStoredQuery, which loads the row that Ora_SQL is read from here. An
      // empty name leaves the brackets out.
      const std::string name = module.Ora_SQL.FieldByName("SQLADI").AsString();
      if (!name.empty()) what += " (" + name + ")";
      what += ", its columns for member " + member;
      PrintPipeline(module.Pip_Rapor, module.DsRapor, member, what);
    }
    // PrepareStoredQuery does this too, but is not called without --sql or --item; ora_adresler
    // must have its statement before its section is printed.
    UseAddressQuery(module);
    PrintPipeline(module.yetkililer, module.ora_yetkililer, member,
                  "The member's authorised persons, one row each");
    PrintPipeline(module.ortaklar, module.ora_ortaklar, member,
                  "The member's partners, one row each; a partner is a person (`ADI`, "
                  "`SOYADI`) or an institution (`KURUMUNVANI`)");
    PrintPipeline(module.adresler, module.ora_adresler, member,
                  "The member's addresses, as the store's address setting narrows them");
    PrintPipeline(module.telefonlar, module.ora_telefonlar, member,
                  "The member's telephones, one row each");
    PrintPipeline(module.parametreler, module.Ora_Parametreler, member,
                  "The manually entered fields: every row carries the same ten values");
    PrintPipeline(module.kurumtanimlari, module.Ora_KurumTanimlar, member,
                  "The chamber's own details, one row");
    PrintPictures(module);
    return kSuccess;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template fields: %s\n", error.what());
    return kFailed;
  }
}

}  // namespace kavrelin::tools
