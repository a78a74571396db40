#include "adresSecDLL/adres_sec.h"

#include <algorithm>
#include <cctype>

#include "dmmaindll/dm_dllrapor.h"

namespace kavrelin {
namespace {

// An address number goes into the SQL only as a plain integer; anything
// else would let an item's text change the query.
bool IsPlainInteger(const std::string& text) {
  std::size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
  return text.size() > start &&
         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                     [](char character) {
                       return std::isdigit(static_cast<unsigned char>(character)) != 0;
                     });
}

}  // namespace

Tfrm_adressec::Tfrm_adressec(Tdm_DLLRapor& data_module)
    : ui::Form("frm_adressec"), data_module_(data_module) {
  Caption = "Adres Seç";
  Width = 551;
  Height = 350;
  Position = ui::FormPosition::ScreenCenter;
  Border = ui::BorderStyle::Dialog;
  SystemMenu = true;
  MinimizeBox = false;
  MaximizeBox = false;
  Font = {"MS Sans Serif", 14, 1};

  chk_all_ = &Add<ui::CheckBox>("chk_all");
  chk_all_->Caption = "Raporda Bütün Adresler Çıksın";
  chk_all_->Place({5, 31, 208, 21}, 0, 401);

  label1_ = &Add<ui::Label>("Label1");
  label1_->Caption = "Raporda gözükmesini istediğiniz adresleri seçin.";
  label1_->Left = 4;
  label1_->Top = 5;
  label1_->ControlId = 402;

  lst_adres_ = &Add<ui::ListBox>("lst_adres");
  lst_adres_->AlignBottom = true;
  lst_adres_->Height = 195;
  lst_adres_->Columns = 3;
  lst_adres_->ItemHeight = 16;
  lst_adres_->MultiSelect = true;
  lst_adres_->TabOrder = 1;
  lst_adres_->ControlId = 403;
  lst_adres_->OnDblClick = [this](ui::ListBox&) { lst_adresDblClick(); };

  button1_ = &AddButton("Button1", "Tamam", {426, 18, 92, 31}, 2, 404);
  button1_->OnClick = [this](ui::Button&) { Button1Click(); };
  button2_ = &AddButton("Button2", "Kapat", {327, 18, 93, 31}, 3, 405);
  button2_->OnClick = [this](ui::Button&) { Button2Click(); };
}

std::string Tfrm_adressec::AdrSqliDuzenle(const std::vector<std::string>& address_numbers) const {
  std::string sql = data_module_.ora_adresler.SQL().Text();
  if (address_numbers.empty()) return sql;
  std::string joined;
  for (const std::string& number : address_numbers) joined += number + ",";
  joined.back() = ' ';
  return sql + " and adres.adresno in (" + joined + ")";
}

void Tfrm_adressec::Button1Click() {
  std::vector<std::string> address_numbers;
  if (chk_all().Checked) {
    Result = ui::ModalResult::Ok;
    return;
  }
  const ui::ListBox& list = lst_adres();
  for (std::size_t index = 0; index < list.Items.size(); ++index) {
    if (!list.IsSelected(static_cast<int>(index))) continue;
    const std::string& item = list.Items[index];
    std::string number = item.substr(0, item.find(' '));
    if (IsPlainInteger(number)) address_numbers.push_back(number);
  }
  // Nothing chosen leaves the SQL as the close box does: a clause with an
  // empty list would fail the whole report.
  if (!address_numbers.empty())
    data_module_.ora_adresler.SQL().SetText(AdrSqliDuzenle(address_numbers));
  Result = ui::ModalResult::Ok;
}

// "Kapat" (close) ends the dialog as its close box does: no selection is
// applied and the SQL text stays as it is. It once only set the modal result
// to none, which left the dialog open against its caption.
void Tfrm_adressec::Button2Click() { CloseBox(); }

void Tfrm_adressec::lst_adresDblClick() { Button1().Click(); }

std::string AddressItemText(Tdm_DLLRapor& data_module) {
  oracle::OracleDataSet& addresses = data_module.ora_adresler;
  return addresses.FieldByName("ADRESNO").AsString() + " " +
         addresses.FieldByName("ADRESSATIRI1").AsString() + "  " +
         addresses.FieldByName("ADRESSATIRI2").AsString() + "  " +
         addresses.FieldByName("ADRTIPI").AsString();
}

void FrmAdresSecAc(Tdm_DLLRapor& data_module) {
  Tfrm_adressec dialog(data_module);
  dialog.lst_adres().Clear();
  oracle::OracleDataSet& addresses = data_module.ora_adresler;
  while (!addresses.Eof()) {
    dialog.lst_adres().Add(AddressItemText(data_module));
    addresses.Next();
  }
  dialog.ShowModal();
}

}  // namespace kavrelin
