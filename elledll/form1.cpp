#include "elledll/form1.h"

#include <string>

#include "dmmaindll/dm_dllrapor.h"
#include "dmmaindll/parameter_fields.h"
#include "platform/sys/utf8.h"

namespace kavrelin {
namespace {

constexpr char32_t kEnter = 13;
constexpr int kTurkishCharset = 162;

// The top of each row of the dialog, field 1 first; row n writes the
// calculated field kParameterFields[n - 1].
constexpr std::array<int, TForm1::kFieldCount> kRowTops{27,  69,  108, 147, 185,
                                                        222, 265, 303, 342, 381};
static_assert(kParameterFields.size() == TForm1::kFieldCount);

constexpr int kLabelLeft = 31, kLabelWidth = 41, kLabelHeight = 18;
constexpr int kEditLeft = 350, kEditWidth = 279, kEditHeight = 28;
constexpr int kEditIdBase = 100, kLabelIdBase = 200;

constexpr int kNoTabStop = -1;

int RowTop(int n) { return kRowTops.at(static_cast<std::size_t>(n - 1)); }
const ParameterField& RowField(int n) {
  return kParameterFields.at(static_cast<std::size_t>(n - 1));
}

// "Label" and 3 give "Label3". Appending, not operator+: GCC 12 at -O3 warns
// falsely about overlapping copies in the latter.
std::string Numbered(const char* prefix, int n) {
  std::string name(prefix);
  name.append(std::to_string(n));
  return name;
}

}  // namespace

TForm1::TForm1(Tdm_DLLRapor& data_module) : ui::Form("Form1"), data_module_(data_module) {
  Caption = "Elle Girilen Alanlar";
  ClientWidth = 656;
  ClientHeight = 463;
  Left = 298;
  Top = 160;
  Font = {"Tahoma", 15, kTurkishCharset};
  // An ordinary dialog frame in place of the skinned one: close box,
  // system menu and minimise, not sizeable.
  Border = ui::BorderStyle::Dialog;
  SystemMenu = true;
  MinimizeBox = true;
  MaximizeBox = false;
  BuildComponents();
  FormCreate();
}

// Declaration order: Label1-5, Edit1-5, Button1, Label6-10, Edit6-10,
// Button2. Tab order: Edit1-5, Button1, Edit6-10, Button2.
void TForm1::BuildComponents() {
  auto add_fields = [this](int first, int last) {
    for (int n = first; n <= last; ++n) {
      ui::Label& label = Add<ui::Label>(Numbered("Label", n));
      // Every label was made as a copy of the first and kept its caption;
      // FrmEllegirisAc replaces it before the dialog is first shown.
      label.Caption = "Label1";
      label.Place({kLabelLeft, RowTop(n), kLabelWidth, kLabelHeight}, kNoTabStop, kLabelIdBase + n);
      labels_.at(static_cast<std::size_t>(n - 1)) = &label;
    }
    for (int n = first; n <= last; ++n) {
      ui::Edit& edit = Add<ui::Edit>(Numbered("Edit", n));
      edit.Place({kEditLeft, RowTop(n), kEditWidth, kEditHeight}, n <= 5 ? n - 1 : n,
                 kEditIdBase + n);
      edit.Visible = false;
      edit.OnKeyPress = [this](ui::Edit& sender, char32_t& key) { Edit1KeyPress(sender, key); };
      edits_.at(static_cast<std::size_t>(n - 1)) = &edit;
    }
  };
  add_fields(1, 5);
  button1_ = &AddButton("Button1", "Tamam", {534, 418, 96, 32}, 5, 301);
  button1_->OnClick = [this](ui::Button&) { Button1Click(); };
  add_fields(6, 10);
  button2_ = &AddButton("Button2", "Temizle", {432, 418, 96, 32}, 11, 302);
  button2_->OnClick = [this](ui::Button&) { Button2Click(); };
}

ui::Label& TForm1::Label(int n) const { return *labels_.at(static_cast<std::size_t>(n - 1)); }
ui::Edit& TForm1::Edit(int n) const { return *edits_.at(static_cast<std::size_t>(n - 1)); }

void TForm1::FormCreate() { ClearedForItemId = 0; }

void TForm1::FrmEllegirisAc(int item_id) {
  oracle::OracleDataSet& labels = data_module_.ora_label;
  labels.Close();
  labels.SetVariable("itemid", item_id);
  labels.Open();
  for (int n = 1; n <= kFieldCount; ++n) {
    std::string text = labels.FieldByName(Numbered("PARAMETRE", n)).AsString();
    bool shown = !text.empty();
    Label(n).Caption = text;
    Edit(n).Visible = shown;
    // Only a flag: the report engine reads fields by name whatever it says.
    if (oracle::Field* field = data_module_.Ora_Parametreler.FindField(RowField(n).name)) {
      field->SetVisible(shown);
    }
  }
  EditleriTemizle();
  ShowModal();
}

void TForm1::EditleriTemizle() {
  if (CurrentItemId == ClearedForItemId) return;
  ClearedForItemId = CurrentItemId;
  for (int n = 1; n <= kFieldCount; ++n) Edit(n).Text.clear();
}

void TForm1::Button1Click() {
  oracle::OracleDataSet& parameters = data_module_.Ora_Parametreler;
  parameters.Close();
  parameters.OnCalcFields = [this](oracle::OracleDataSet& dataset) {
    HandleDsRaporCalcFields(dataset);
  };
  parameters.Open();
  Result = ui::ModalResult::Ok;
}

void TForm1::Edit1KeyPress(ui::Edit&, char32_t& key) {
  if (key == kEnter) Button1().Click();
}

// "Temizle" (clear) empties the edits the item shows; the hidden ones keep
// what they hold, and the dialog stays open. It once did nothing at all,
// which its caption never said.
void TForm1::Button2Click() {
  for (int n = 1; n <= kFieldCount; ++n) {
    if (Edit(n).Visible) Edit(n).Text.clear();
  }
}

// The texts stay Unicode: the single-byte code page would turn letters it
// lacks into '?'. The cut counts characters, so none is split.
void TForm1::HandleDsRaporCalcFields(oracle::OracleDataSet& dataset) {
  for (int n = 1; n <= kFieldCount; ++n) {
    dataset.FieldByName(RowField(n).name)
        .SetAsString(std::string(sys::FirstCharacters(Edit(n).Text, RowField(n).length)));
  }
}

}  // namespace kavrelin
