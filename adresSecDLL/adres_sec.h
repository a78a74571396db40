// Tfrm_adressec: the address selection dialog ("Adres Seç"). It lists the
// rows of the open ora_adresler, one line per address, and on "Tamam"
// narrows that dataset's SQL text to the chosen address numbers. It never
// opens or closes the dataset; the changed SQL text is its only result.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/form.h"

namespace kavrelin {

class Tdm_DLLRapor;

class Tfrm_adressec : public ui::Form {
 public:
  // The data module must outlive the dialog.
  explicit Tfrm_adressec(Tdm_DLLRapor& data_module);

  ui::CheckBox& chk_all() const { return *chk_all_; }
  ui::Label& Label1() const { return *label1_; }
  ui::ListBox& lst_adres() const { return *lst_adres_; }
  ui::Button& Button1() const { return *button1_; }  // "Tamam"
  ui::Button& Button2() const { return *button2_; }  // "Kapat"

  // The SQL text of ora_adresler followed by the clause that keeps the
  // given address numbers, in list order. Changes nothing itself; with no
  // numbers the SQL text comes back unchanged.
  std::string AdrSqliDuzenle(const std::vector<std::string>& address_numbers) const;

  void Button1Click();
  void Button2Click();
  void lst_adresDblClick();

 private:
  Tdm_DLLRapor& data_module_;
  ui::CheckBox* chk_all_ = nullptr;
  ui::Label* label1_ = nullptr;
  ui::ListBox* lst_adres_ = nullptr;
  ui::Button* button1_ = nullptr;
  ui::Button* button2_ = nullptr;
};

// The list item of the address row ora_adresler stands on: the number, one
// blank, the first line, two blanks, the second line, two blanks, the type.
std::string AddressItemText(Tdm_DLLRapor& data_module);

// Creates the dialog, lists ora_adresler from its current row to past its
// last, shows it modally and destroys it. Errors reading the rows reach the
// caller.
void FrmAdresSecAc(Tdm_DLLRapor& data_module);

}  // namespace kavrelin
