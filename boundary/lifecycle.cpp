#include "boundary/lifecycle.h"

#include <atomic>
#include <memory>
#include <string>

#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/ui/toolkit.h"
#include "report/report_run.h"

namespace kavrelin {

Tdm_DLLRapor* dm_DLLRapor = nullptr;
TForm1* Form1 = nullptr;

namespace {

// Set while one of Hazirla, Connectrpr, Kapat or raporla runs. Their dialogs,
// message boxes and the preview run nested message loops, and a host's timers
// and window handlers keep running inside them; an export entered from there
// would free or replace the instances the outer call is working on. Such a
// call is refused (README.md); so is one from a second thread.
std::atomic<bool> call_in_progress{false};

class CallScope {
 public:
  explicit CallScope(const char* export_name)
      : entered_(!call_in_progress.exchange(true, std::memory_order_acquire)) {
    if (!entered_) {
      sys::Diagnostic(std::string(export_name) +
                      " was called while another call of the library was in progress (from "
                      "inside its dialog, message box or preview); refused");
    }
  }
  ~CallScope() {
    if (entered_) call_in_progress.store(false, std::memory_order_release);
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

  bool Entered() const { return entered_; }

 private:
  bool entered_;
};

// Frees both instances, the dialog first: it refers to the data module.
void FreeInstances() noexcept {
  TForm1* dialog = Form1;
  Tdm_DLLRapor* data_module = dm_DLLRapor;
  Form1 = nullptr;
  dm_DLLRapor = nullptr;
  try {
    delete dialog;
  } catch (...) {
  }
  try {
    delete data_module;
  } catch (...) {
  }
}

// A second Hazirla would otherwise leave the earlier pair alive with its
// session logged on: one leaked database session per reconnect.
void ReleaseEarlierPair() noexcept {
  if (dm_DLLRapor == nullptr && Form1 == nullptr) return;
  try {
    if (dm_DLLRapor != nullptr) dm_DLLRapor->euOracleSession.SetConnected(false);
  } catch (...) {
  }
  FreeInstances();
}

// Hazirla without the call guard. The new pair is made first and the earlier
// one released only once it exists, so a failed creation leaves the host the
// pair (and the logged-on session) it had.
int32_t CreatePair() {
  std::unique_ptr<Tdm_DLLRapor> data_module;
  std::unique_ptr<TForm1> dialog;
  try {
    data_module = std::make_unique<Tdm_DLLRapor>();
    dialog = std::make_unique<TForm1>(*data_module);
  } catch (...) {
    dialog.reset();
    data_module.reset();
    ui::ShowMessage("Form Create Hatası");
    return 0;
  }
  ReleaseEarlierPair();
  dm_DLLRapor = data_module.release();
  Form1 = dialog.release();
  return 1;
}

}  // namespace

int32_t Hazirla() {
  const CallScope scope("Hazirla");
  if (!scope.Entered()) return 0;
  return CreatePair();
}

int32_t Kapat() {
  const CallScope scope("Kapat");
  if (!scope.Entered()) return 0;
  if (dm_DLLRapor == nullptr || !dm_DLLRapor->euOracleSession.Connected()) return 1;
  try {
    dm_DLLRapor->euOracleSession.SetConnected(false);
    TForm1* dialog = Form1;
    Form1 = nullptr;
    delete dialog;
    Tdm_DLLRapor* data_module = dm_DLLRapor;
    dm_DLLRapor = nullptr;
    delete data_module;
  } catch (...) {
    FreeInstances();
    return 0;
  }
  return 1;
}

// A pair that could not be made leaves the earlier session as it was: no
// logon is tried on it.
int32_t Connectrpr() {
  const CallScope scope("Connectrpr");
  if (!scope.Entered()) return 0;
  if (CreatePair() == 0) return 0;
  return dm_DLLRapor->Connectrpr();
}

// Without the instances or the member number there is nothing to run on: the
// run's general message instead of a crash of the host, and 1 as always. A
// run entered from inside another call ends the same way.
int32_t RaporlaOnCheckedInstances(const char* kurumno, int32_t sqlid, int32_t itemid) {
  const CallScope scope("raporla");
  if (!scope.Entered()) {
    ui::ShowMessage(kRunErrorMessage);
    return 1;
  }
  if (dm_DLLRapor == nullptr || Form1 == nullptr || kurumno == nullptr) {
    sys::Diagnostic("raporla called with no instances (before Hazirla) or no member number");
    ui::ShowMessage(kRunErrorMessage);
    return 1;
  }
  const std::string member = HostTextToUtf8(kurumno);
  const sys::DiagnosticContext context("member " + member + ", sql " + std::to_string(sqlid) +
                                       ", item " + std::to_string(itemid));
  return raporla(*dm_DLLRapor, *Form1, member, sqlid, itemid);
}

}  // namespace kavrelin
