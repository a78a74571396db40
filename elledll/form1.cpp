#include "elledll/form1.h"

#include "dmmaindll/dm_dllrapor.h"

namespace kavrelin {

TForm1::TForm1(Tdm_DLLRapor& data_module) : ui::Form("Form1"), data_module_(data_module) {
  Caption = "Elle Girilen Alanlar";
  FormCreate();
}

void TForm1::FormCreate() { ClearedForItemId = 0; }

}  // namespace kavrelin
