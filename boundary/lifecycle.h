// The library's lifecycle behind the exports: the two long-lived instances
// and the functions that create, use and free them. The exports in
// exports.cpp are thin wrappers over these.
#pragma once

#include <cstdint>
#include <memory>

#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"

namespace kavrelin {

// The two long-lived instances and their owner: empty after loading, set by
// Hazirla, freed by Kapat. The form refers to its data module, so it is freed
// first. The holder itself lives until the process ends: unloading the
// library frees nothing, so no logoff runs inside the loader.
class LibraryInstances {
 public:
  static LibraryInstances& Get();

  Tdm_DLLRapor* DataModule() const { return data_module_.get(); }
  TForm1* Form() const { return form_.get(); }
  // Takes a new pair (or none), freeing the pair it replaces, its form first.
  void Replace(std::unique_ptr<Tdm_DLLRapor> data_module, std::unique_ptr<TForm1> form) noexcept;
  void Free() noexcept { Replace(nullptr, nullptr); }

 private:
  LibraryInstances() = default;

  std::unique_ptr<Tdm_DLLRapor> data_module_;
  std::unique_ptr<TForm1> form_;
};

// The instances by the names the system has always given them; null when
// there are none.
inline Tdm_DLLRapor* dm_DLLRapor() { return LibraryInstances::Get().DataModule(); }
inline TForm1* Form1() { return LibraryInstances::Get().Form(); }

// Creates a new data module and dialog, then frees any pair they replace
// (logging its session off). 1 on success; 0 after "Form Create Hatası",
// with the earlier pair (if any) still designated and untouched.
//
// Hazirla, Kapat, Connectrpr and RaporlaOnCheckedInstances run one at a
// time: one entered while another is in progress (from a host's timer inside
// a dialog, a message box or the preview, or from a second thread) is
// refused. Hazirla, Kapat and Connectrpr then answer 0 and change nothing;
// RaporlaOnCheckedInstances shows the run's general error and answers 1.
int32_t Hazirla();
// When the session is logged on: logs off, frees Form1 then dm_DLLRapor, 1.
// Otherwise (also with no instances) 1 and nothing is freed. 0 on an error
// while logging off or freeing, after freeing what remains.
int32_t Kapat();
// Hazirla, then the configuration read and the logon: 1 when logged on; 0
// without a logon attempt when Hazirla could not make the new pair.
int32_t Connectrpr();
// The export raporla with what the boundary adds to the report run: the
// one-call-at-a-time guard, the check that Hazirla made the instances and
// that a member number was given, and the host's text made UTF-8. Always 1.
int32_t RaporlaOnCheckedInstances(const char* kurumno, int32_t sqlid, int32_t itemid);

}  // namespace kavrelin
