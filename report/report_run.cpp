#include "report/report_run.h"

#include <exception>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/report/template_error.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/ui/toolkit.h"
#include "report/address_filter.h"

namespace kavrelin {
namespace {

// The explorer prints only items of this folder.
constexpr int kPrintableFolderId = 0;

// Where a run stopped, for the diagnostic log: the dataset being opened or
// the step being taken.
std::string& RunStage() {
  static std::string stage;
  return stage;
}

// The run's way: each step in turn, the first error ends the run, and the
// stage names where it stopped.
class StoppingSteps final : public RunSteps {
 public:
  void Take(const char* name, const std::function<void()>& step) override {
    RunStage() = name;
    step();
  }
  void Note(const std::string& text) override { sys::Diagnostic(text); }
};

// Step g: the dialog only for an item with a row of field labels.
void AskForFields(Tdm_DLLRapor& data_module, TForm1& form, int32_t itemid) {
  oracle::OracleDataSet& labels = data_module.ora_label;
  labels.Close();
  labels.SetVariable("itemid", itemid);
  labels.Open();
  if (labels.RecordCount() > 0) form.FrmEllegirisAc(itemid);
}

// Step f, in its fixed order.
void OpenDetails(Tdm_DLLRapor& data_module, const std::string& kurumno, AddressDialog dialog,
                 RunSteps& steps) {
  steps.Take("ora_yetkililer", [&] { ReopenForMember(data_module.ora_yetkililer, kurumno); });
  steps.Take("ora_ortaklar", [&] { ReopenForMember(data_module.ora_ortaklar, kurumno); });
  steps.Take("ora_adresler", [&] { AdresleriAc(data_module, kurumno, dialog); });
  steps.Take("ora_telefonlar", [&] { ReopenForMember(data_module.ora_telefonlar, kurumno); });
}

// Step j: the explorer finds the item in Oraitem1, which holds only this
// item's row: an item of another folder or type is not shown, and no
// message.
void PrintToScreen(Tdm_DLLRapor& data_module, const PreparedReport& prepared, RunSteps& steps) {
  steps.Take("Rb_Explorer", [&] {
    // A printed form is found in the printer's queue by report and member.
    data_module.Rb_Rapor.JobName = prepared.item_name + " - " + data_module.KurumNo;
    if (data_module.DsRapor.RecordCount() > 0)
      data_module.Rb_Explorer.PrintToScreen(prepared.item_name, kPrintableFolderId);
    else
      ui::ShowMessage(kNoRowsMessage);
  });
}

}  // namespace

PreparedReport PrepareReport(Tdm_DLLRapor& data_module, TForm1& form, const std::string& kurumno,
                             int32_t sqlid, int32_t itemid, RunSteps& steps, AddressDialog dialog) {
  if (data_module.DebugMode == "1") {
    ui::ShowMessage("Kurumno : " + kurumno);
    ui::ShowMessage("sqlid : " + std::to_string(sqlid));
    ui::ShowMessage("ItemID : " + std::to_string(itemid));
  }
  form.CurrentItemId = itemid;
  PreparedReport prepared;
  steps.Take("Oraitem1", [&] {
    prepared.item_name = data_module.itemidToraporadi(itemid);
    if (data_module.Oraitem1.RecordCount() == 0)
      steps.Note("rb_item has no item " + std::to_string(itemid) + ": no report is shown");
  });
  steps.Take("Ora_SQL", [&] {
    // Without the row the run goes on as it always has (and fails binding
    // the member); the log says why.
    if (!LoadStoredQuery(data_module, sqlid))
      steps.Note("rb_sql has no stored query " + std::to_string(sqlid));
  });
  OpenDetails(data_module, kurumno, dialog, steps);
  steps.Take("ora_label", [&] { AskForFields(data_module, form, itemid); });
  data_module.KurumNo = kurumno;
  steps.Take("DsRapor", [&] { data_module.VariableSet(); });
  return prepared;
}

bool LoadStoredQuery(Tdm_DLLRapor& data_module, int32_t sqlid) {
  oracle::OracleDataSet& stored = data_module.Ora_SQL;
  stored.Close();
  stored.SetVariable("sqlid", sqlid);
  stored.Open();
  oracle::OracleDataSet& main_query = data_module.DsRapor;
  main_query.Close();
  main_query.SQL().Clear();
  const bool found = stored.RecordCount() > 0;
  if (found) main_query.SQL().Add(stored.FieldByName("SQL").AsWholeString());
  main_query.DeleteVariables();
  const std::vector<std::string> names =
      oracle::FindVariables(main_query.SQL().Text(), main_query.Session().SessionDialect());
  if (!names.empty()) main_query.DeclareVariable(names.front(), oracle::VariableType::String);
  return found;
}

void DetaylariAc(Tdm_DLLRapor& data_module, const std::string& kurumno, AddressDialog dialog) {
  StoppingSteps steps;
  OpenDetails(data_module, kurumno, dialog, steps);
}

int32_t raporla(Tdm_DLLRapor& data_module, TForm1& form, const std::string& kurumno, int32_t sqlid,
                int32_t itemid) {
  const bool debug = data_module.DebugMode == "1";
  // The bare member number comes before the guarded part of the run.
  if (debug) ui::ShowMessage(kurumno);
  RunStage() = "start";
  // The run reads the data as it is now and leaves nothing open at the
  // server when it ends, whichever way it ends (see OracleSession::EndRun).
  const oracle::SessionRun run(data_module.euOracleSession);
  try {
    // Steps a to j, each of which may throw.
    StoppingSteps steps;
    const PreparedReport prepared = PrepareReport(data_module, form, kurumno, sqlid, itemid, steps);
    PrintToScreen(data_module, prepared, steps);
  } catch (const std::exception& error) {
    sys::Diagnostic(std::string("report run (sqlid ") + std::to_string(sqlid) + ", item " +
                    std::to_string(itemid) + ") failed at " + RunStage() + ": " +
                    engine::ErrorText(error));
    ui::ShowMessage(kRunErrorMessage);
  } catch (...) {
    sys::Diagnostic("report run failed at " + RunStage() + " with an unknown error");
    ui::ShowMessage(kRunErrorMessage);
  }
  return 1;
}

}  // namespace kavrelin
