// A probe of a report run for the template tools: the run's own steps up to
// the print (PrepareReport, report/report_run.h) on a logged-on data module,
// under a toolkit that answers the fields dialog as a person who types
// nothing and presses "Tamam" would, with the address dialog not shown.
// Where a run stops at its first failing step, the probe keeps each step's
// error by name and goes on, so one probe names every fault.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kavrelin {
class Tdm_DLLRapor;
class TForm1;
namespace ui {
class Toolkit;
}
}  // namespace kavrelin

namespace kavrelin::tools {

// A text from one step of the run.
struct StepText {
  std::string step;  // as the run names it: a dataset (ora_adresler) or component
  std::string text;
};

// What the run's steps did.
struct ProbedRun {
  std::vector<StepText> notes;            // what a run writes only to the diagnostic log
  std::vector<StepText> faults;           // errors, in the run's order; a run stops at the first
  std::vector<std::string> dialog_texts;  // message boxes a dialog's handler showed
  std::vector<std::string> messages;      // every other message box (debug mode)
};

class RunProbe {
 public:
  // The module must be logged on and outlive the probe. While the probe
  // lives its toolkit is the current one and its fields dialog holds the
  // values the parameter pipeline reads; the destructor puts both back.
  explicit RunProbe(Tdm_DLLRapor& module);
  ~RunProbe();
  RunProbe(const RunProbe&) = delete;
  RunProbe& operator=(const RunProbe&) = delete;

  // Takes a run's steps for member, stored query sqlid and item itemid.
  ProbedRun Run(const std::string& member, int32_t sqlid, int32_t itemid);

 private:
  class ProbingToolkit;

  Tdm_DLLRapor& module_;
  std::unique_ptr<TForm1> form_;
  ProbingToolkit* toolkit_ = nullptr;  // the current toolkit while the probe lives
  std::unique_ptr<ui::Toolkit> former_toolkit_;
};

// Each fault of a probed run as a line for the author, the step where a
// run stops first; empty when a run would get to its print.
std::vector<std::string> RunProblems(const ProbedRun& run);

}  // namespace kavrelin::tools
