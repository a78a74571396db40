#include "boundary/lifecycle.h"

#include <atomic>
#include <memory>
#include <string>

#include "platform/sys/diagnostic_log.h"
#include "platform/ui/toolkit.h"
#include "report/report_run.h"

namespace kavrelin {

LibraryInstances& LibraryInstances::Get() {
  // Never destroyed (see the class).
  static LibraryInstances* const instances = new LibraryInstances();
  return *instances;
}

void LibraryInstances::Replace(std::unique_ptr<Tdm_DLLRapor> data_module,
                               std::unique_ptr<TForm1> form) noexcept {
  form_ = std::move(form);  // the earlier form goes before its data module
  data_module_ = std::move(data_module);
}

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

// A second Hazirla would otherwise leave the earlier pair alive with its
// session logged on: one leaked database session per reconnect.
void LogOffEarlierPair() noexcept {
  Tdm_DLLRapor* const earlier = dm_DLLRapor();
  if (earlier == nullptr) return;
  try {
    earlier->euOracleSession.SetConnected(false);
  } catch (...) {
    // The pair is freed all the same; a logoff that failed has nothing to keep.
  }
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
  LogOffEarlierPair();
  LibraryInstances::Get().Replace(std::move(data_module), std::move(dialog));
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
  Tdm_DLLRapor* const data_module = dm_DLLRapor();
  if (data_module == nullptr || !data_module->euOracleSession.Connected()) return 1;
  int32_t result = 1;
  try {
    data_module->euOracleSession.SetConnected(false);
  } catch (...) {
    result = 0;
  }
  LibraryInstances::Get().Free();
  return result;
}

// A pair that could not be made leaves the earlier session as it was: no
// logon is tried on it.
int32_t Connectrpr() {
  const CallScope scope("Connectrpr");
  if (!scope.Entered()) return 0;
  if (CreatePair() == 0) return 0;
  return dm_DLLRapor()->Connectrpr();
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
  if (dm_DLLRapor() == nullptr || Form1() == nullptr || kurumno == nullptr) {
    sys::Diagnostic("raporla called with no instances (before Hazirla) or no member number");
    ui::ShowMessage(kRunErrorMessage);
    return 1;
  }
  const std::string member = HostTextToUtf8(kurumno);
  const sys::DiagnosticContext context("member " + member + ", sql " + std::to_string(sqlid) +
                                       ", item " + std::to_string(itemid));
  return raporla(*dm_DLLRapor(), *Form1(), member, sqlid, itemid);
}

}  // namespace kavrelin
