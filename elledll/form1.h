// TForm1: the manually entered fields dialog ("Elle Girilen Alanlar"). One
// long-lived instance, hidden between report runs so the edits keep what was
// typed; it works on the data module's ora_label and Ora_Parametreler.
#pragma once

#include "platform/ui/form.h"

namespace kavrelin {

class Tdm_DLLRapor;

class TForm1 : public ui::Form {
 public:
  // The data module must outlive the dialog.
  explicit TForm1(Tdm_DLLRapor& data_module);

  int CurrentItemId = 0;
  int ClearedForItemId = 0;

  void FormCreate();

 private:
  Tdm_DLLRapor& data_module_;
};

}  // namespace kavrelin
