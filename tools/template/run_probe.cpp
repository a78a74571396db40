#include "tools/template/run_probe.h"

#include <exception>
#include <functional>
#include <utility>

#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/report/template_error.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"
#include "report/report_run.h"

namespace kavrelin::tools {

// Answers the fields dialog with "Tamam" and its edits as they are (empty
// in a new dialog); any other form is closed by its close box. Message
// boxes are kept, those shown while a form is open (its handler's error)
// apart from the rest.
class RunProbe::ProbingToolkit final : public ui::Toolkit {
 public:
  ui::ModalResult ShowModal(ui::Form& form) override {
    if (form.Name() == "Form1") scripted_.AddShowing(form.Name(), {ui::script::Click("Button1")});
    ++open_forms_;
    const ui::ModalResult result = scripted_.ShowModal(form);
    --open_forms_;
    return result;
  }
  void ShowMessage(const std::string& text) override {
    if (run_ != nullptr) (open_forms_ > 0 ? run_->dialog_texts : run_->messages).push_back(text);
  }
  // Nothing before the print shows a preview.
  void ShowPreview(const render::Document&, const ui::PreviewOptions&) override {}

  // Where message boxes go; null: nowhere.
  void RecordInto(ProbedRun* run) { run_ = run; }

 private:
  ui::ScriptedToolkit scripted_;
  int open_forms_ = 0;
  ProbedRun* run_ = nullptr;
};

namespace {

// Takes every step, keeping its error where a run would stop.
class ProbingSteps final : public RunSteps {
 public:
  explicit ProbingSteps(ProbedRun& run) : run_(run) {}
  void Take(const char* name, const std::function<void()>& step) override {
    step_ = name;
    try {
      step();
    } catch (const std::exception& error) {
      run_.faults.push_back({name, engine::ErrorText(error)});
    }
  }
  void Note(const std::string& text) override { run_.notes.push_back({step_, text}); }

 private:
  ProbedRun& run_;
  std::string step_;
};

}  // namespace

RunProbe::RunProbe(Tdm_DLLRapor& module)
    : module_(module), form_(std::make_unique<TForm1>(module)) {
  auto toolkit = std::make_unique<ProbingToolkit>();
  toolkit_ = toolkit.get();
  former_toolkit_ = ui::InstallToolkit(std::move(toolkit));
}

RunProbe::~RunProbe() {
  // The handler "Tamam" installed reads this dialog's edits.
  module_.Ora_Parametreler.OnCalcFields = nullptr;
  // The command's own toolkit (windows, a terminal) comes back.
  ui::InstallToolkit(std::move(former_toolkit_));
}

ProbedRun RunProbe::Run(const std::string& member, int32_t sqlid, int32_t itemid) {
  ProbedRun run;
  toolkit_->RecordInto(&run);
  ProbingSteps steps(run);
  // What the last probe's print left open ends before this one reads, as
  // between two report runs (a watching preview probes all day).
  module_.euOracleSession.EndRun();
  PrepareReport(module_, *form_, member, sqlid, itemid, steps, AddressDialog::NotShown);
  toolkit_->RecordInto(nullptr);
  return run;
}

std::vector<std::string> RunProblems(const ProbedRun& run) {
  std::vector<std::string> problems;
  for (const StepText& note : run.notes) problems.push_back(note.text);
  for (const std::string& text : run.dialog_texts)
    problems.push_back("the fields dialog's \"Tamam\" shows: " + text);
  for (const StepText& fault : run.faults) {
    problems.push_back(
        (&fault == &run.faults.front() ? "a report run stops at " : "and fails at ") + fault.step +
        ": " + fault.text);
  }
  return problems;
}

}  // namespace kavrelin::tools
