#include "boundary/lifecycle.h"

#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/ui/toolkit.h"
#include "report/report_run.h"

namespace kavrelin {

Tdm_DLLRapor* dm_DLLRapor = nullptr;
TForm1* Form1 = nullptr;

namespace {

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

}  // namespace

int32_t Hazirla() {
  ReleaseEarlierPair();
  try {
    dm_DLLRapor = new Tdm_DLLRapor();
    Form1 = new TForm1(*dm_DLLRapor);
  } catch (...) {
    ui::ShowMessage("Form Create Hatası");
    return 0;
  }
  return 1;
}

int32_t Kapat() {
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

int32_t Connectrpr() {
  Hazirla();
  if (dm_DLLRapor == nullptr) return 0;
  return dm_DLLRapor->Connectrpr();
}

// Without the instances or the member number there is nothing to run on: the
// run's general message instead of a crash of the host, and 1 as always.
int32_t Raporla(const char* kurumno, int32_t sqlid, int32_t itemid) {
  if (dm_DLLRapor == nullptr || Form1 == nullptr || kurumno == nullptr) {
    sys::Diagnostic("raporla called with no instances (before Hazirla) or no member number");
    ui::ShowMessage(kRunErrorMessage);
    return 1;
  }
  return raporla(*dm_DLLRapor, *Form1, HostTextToUtf8(kurumno), sqlid, itemid);
}

}  // namespace kavrelin
