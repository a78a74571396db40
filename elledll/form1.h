// TForm1: the manually entered fields dialog ("Elle Girilen Alanlar"). One
// long-lived instance, hidden between report runs so the edits keep what was
// typed; it works on the data module's ora_label and Ora_Parametreler.
#pragma once

#include <array>

#include "platform/ui/form.h"

namespace kavrelin {

namespace oracle {
class OracleDataSet;
}

class Tdm_DLLRapor;

class TForm1 : public ui::Form {
 public:
  static constexpr int kFieldCount = 10;

  // The data module must outlive the dialog.
  explicit TForm1(Tdm_DLLRapor& data_module);

  int CurrentItemId = 0;     // the item of the report being run
  int ClearedForItemId = 0;  // the item the edits were last cleared for

  // Field n (1 to 10): its label and its edit.
  ui::Label& Label(int n) const;
  ui::Edit& Edit(int n) const;
  ui::Button& Button1() const { return *button1_; }  // "Tamam"
  ui::Button& Button2() const { return *button2_; }  // "Temizle"

  // Prepares the ten fields from ora_label for the item, clears the edits
  // when the item changed, and shows the dialog modally. An error opening
  // ora_label leaves before the dialog is shown.
  void FrmEllegirisAc(int item_id);
  void EditleriTemizle();
  // The calculated-fields handler of Ora_Parametreler: the ten edits' texts,
  // each cut to its field's length in characters.
  void HandleDsRaporCalcFields(oracle::OracleDataSet& dataset);

  void FormCreate();
  void Button1Click();
  void Edit1KeyPress(ui::Edit& sender, char32_t& key);
  void Button2Click();

 private:
  void BuildComponents();

  Tdm_DLLRapor& data_module_;
  std::array<ui::Label*, kFieldCount> labels_{};
  std::array<ui::Edit*, kFieldCount> edits_{};
  ui::Button* button1_ = nullptr;
  ui::Button* button2_ = nullptr;
};

}  // namespace kavrelin
