// The manually entered fields dialog, driven through the scripted toolkit
// against a real SQLite store through the real ODBC driver.
#include "elledll/form1.h"

#include <gtest/gtest.h>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/sys/utf8.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/support/dialog_store.h"

namespace kavrelin {
namespace {

using ui::ModalResult;
namespace script = ui::script;

// Drives the entry dialog by queued user actions and checks both what it shows and what reaches
// the parameters dataset. Labels come from the item's row in the store and decide which edits
// appear. Tamam opens Ora_Parametreler and hooks its OnCalcFields, through which the edit texts
// become field values that Value reads back. One form and one data module serve a whole test, so
// successive Run calls share edit texts, the cleared item id and the hooked handler. The last test
// builds its own store, because it needs that open to fail.
class Form1Test : public testing::DialogStoreTest {
 protected:
  void SetUp() override {
    // Items differ by which labels are set: 10 has 1 and 3, 20 has 6 to 10, 30 has none, 40 has 1
    // and 6, one on each side of the length limit.
    SetUpStore(
        KAVRELIN_STORE_SCHEMA,
        {{"adr", "INSERT INTO kurum (KURUMNO, KURUMUNVANI) VALUES (1, 'Birinci')"},
         {"rapor",
          "INSERT INTO parametre (ITEMID, PARAMETRE1, PARAMETRE3) VALUES (10, 'Unvan', 'Tarih');"
          "INSERT INTO parametre (ITEMID, PARAMETRE6, PARAMETRE7, PARAMETRE8, PARAMETRE9, "
          "PARAMETRE10) "
          "VALUES (20, 'a', 'b', 'c', 'd', 'e');"
          "INSERT INTO parametre (ITEMID) VALUES (30);"
          "INSERT INTO parametre (ITEMID, PARAMETRE1, PARAMETRE6) VALUES (40, 'Bir', 'Altı')"}});
  }

  // Shows the dialog for an item as the report run does.
  void Run(int item_id, std::vector<ui::ScriptAction> actions) {
    // The actions must be queued before FrmEllegirisAc, which shows the dialog and plays them.
    toolkit_->AddShowing("Form1", std::move(actions));
    form_.CurrentItemId = item_id;
    form_.FrmEllegirisAc(item_id);
  }

  // Reads from the first row, so the dataset must already be open, as it is after Tamam.
  std::string Value(const char* field) {
    oracle::OracleDataSet& parameters = dm_.Ora_Parametreler;
    parameters.First();
    return parameters.FieldByName(field).AsString();
  }

  // Built from dm_, a base-class member, which is therefore constructed earlier and destroyed
  // later than the form.
  TForm1 form_{dm_};
};

TEST_F(Form1Test, ShowsEditsForTheLabelsTheItemDefinesInTabOrder) {
  toolkit_->OnShow = [](ui::Form& shown) {
    auto& form = static_cast<TForm1&>(shown);
    EXPECT_EQ(form.Label(1).Caption, "Unvan");
    EXPECT_EQ(form.Label(3).Caption, "Tarih");
    EXPECT_EQ(form.Label(2).Caption, "");
    // All labels stay visible even when blank; only the edits are hidden, here all but 1 and 3.
    for (int n = 1; n <= TForm1::kFieldCount; ++n) {
      EXPECT_TRUE(form.Label(n).Visible) << n;
      EXPECT_EQ(form.Edit(n).Visible, n == 1 || n == 3) << n;
    }
  };
  Run(10, {script::Tab(), script::Tab(), script::Tab(), script::Tab(), script::CloseBox()});
  const ui::ShowingRecord& shown = toolkit_->Showings().back();
  EXPECT_EQ(shown.caption, "Elle Girilen Alanlar");
  // The first entry is the initial focus, then one per Tab; the fourth Tab wraps from Button2 back
  // to Edit1.
  EXPECT_EQ(shown.focus_trail,
            (std::vector<std::string>{"Edit1", "Edit3", "Button1", "Button2", "Edit1"}));
  EXPECT_EQ(shown.result, ModalResult::Cancel);
  // Field visibility follows the labels too, and is set even though the dialog was cancelled.
  EXPECT_TRUE(dm_.Ora_Parametreler.FindField("Parametre1")->Visible());
  EXPECT_FALSE(dm_.Ora_Parametreler.FindField("parametre2")->Visible());
}

TEST_F(Form1Test, TabOrderPutsTamamBeforeTheLastFiveAndSkipsHiddenEdits) {
  Run(20, {script::Tab(), script::ShiftTab(), script::ShiftTab(), script::CloseBox()});
  // Button1 precedes Edit6, so it has the initial focus; the second Shift+Tab wraps backwards to
  // Button2.
  EXPECT_EQ(toolkit_->Showings().back().focus_trail,
            (std::vector<std::string>{"Button1", "Edit6", "Button1", "Button2"}));
  Run(30, {script::Tab(), script::CloseBox()});
  EXPECT_EQ(toolkit_->Showings().back().focus_trail,
            (std::vector<std::string>{"Button1", "Button2"}));
}

TEST_F(Form1Test, EnterInAnEditIsTamam) {
  // If Enter failed to close the dialog, the trailing CloseBox would end it with Cancel instead of
  // Ok.
  Run(10, {script::Tab(), script::Type("Kadıköy Şubesi"), script::Enter(), script::CloseBox()});
  EXPECT_EQ(toolkit_->Showings().back().result, ModalResult::Ok);
  EXPECT_TRUE(dm_.Ora_Parametreler.Active());
  EXPECT_EQ(Value("Parametre3"), "Kadıköy Şubesi");
  EXPECT_EQ(Value("Parametre1"), "");
}

// Fields 6 to 10 keep 30 characters, 1 to 5 keep 300; Turkish letters are
// characters, not bytes, and stay what they are.
TEST_F(Form1Test, CutsFieldsSixToTenAtThirtyCharacters) {
  // Each of these letters takes two bytes in UTF-8, so 40 characters are 80 bytes. A cut at 30
  // bytes would leave 15 letters, not 30.
  const std::string forty =
      "ğüşİöçĞÜŞı"
      "ğüşİöçĞÜŞı"
      "ğüşİöçĞÜŞı"
      "ğüşİöçĞÜŞı";
  Run(40,
      {script::TypeInto("Edit1", forty), script::TypeInto("Edit6", forty), script::Click("Tamam")});
  EXPECT_EQ(Value("Parametre1"), forty);
  EXPECT_EQ(Value("Parametre6"), std::string(sys::FirstCharacters(forty, 30)));
  EXPECT_EQ(sys::CharacterCount(Value("Parametre6")), 30u);
  EXPECT_EQ(form_.Edit(6).Text, forty) << "the edit itself keeps everything";
}

TEST_F(Form1Test, SameItemIsPrefilledAnotherItemIsCleared) {
  Run(10, {script::TypeInto("Edit1", "ilk"), script::Click("Tamam")});
  form_.CurrentItemId = 30;  // a run without the dialog does not clear
  toolkit_->OnShow = [](ui::Form& shown) {
    EXPECT_EQ(static_cast<TForm1&>(shown).Edit(1).Text, "ilk");
  };
  Run(10, {script::CloseBox()});
  toolkit_->OnShow = [](ui::Form& shown) {
    for (int n = 1; n <= TForm1::kFieldCount; ++n)
      EXPECT_EQ(static_cast<TForm1&>(shown).Edit(n).Text, "") << n;
  };
  // Item 40 differs from 10, the item last shown, so the texts are cleared before display.
  Run(40, {script::CloseBox()});
  EXPECT_EQ(form_.ClearedForItemId, 40);
}

TEST_F(Form1Test, CloseBoxNeitherOpensNorHooksTheParameters) {
  Run(10, {script::TypeInto("Edit1", "yok"), script::CloseBox()});
  EXPECT_EQ(toolkit_->Showings().back().result, ModalResult::Cancel);
  EXPECT_FALSE(dm_.Ora_Parametreler.Active());
  EXPECT_FALSE(dm_.Ora_Parametreler.OnCalcFields);
}

// "Temizle" empties the edits on show and nothing else: a hidden edit keeps
// its text, and the dialog stays open for typing again.
TEST_F(Form1Test, TemizleEmptiesTheVisibleEditsAndKeepsTheDialogOpen) {
  // Item 10 has no label 2, so this text sits in a hidden edit.
  toolkit_->OnShow = [](ui::Form& shown) { static_cast<TForm1&>(shown).Edit(2).Text = "gizli"; };
  Run(10, {script::TypeInto("Edit1", "silinir"), script::TypeInto("Edit3", "bu da"),
           script::Click("Temizle"), script::TypeInto("Edit3", "yeni"), script::Click("Tamam")});
  EXPECT_EQ(toolkit_->Showings().back().result, ModalResult::Ok);
  EXPECT_FALSE(toolkit_->Showings().back().script_ran_out);
  EXPECT_EQ(Value("Parametre1"), "");
  // TypeInto appends, so without the clearing this would read "bu dayeni".
  EXPECT_EQ(Value("Parametre3"), "yeni");
  EXPECT_EQ(Value("parametre2"), "gizli");
}

// The handler stays on the dataset: texts typed later reach later reads.
TEST_F(Form1Test, ParametersFollowTheEditsAfterTheFirstTamam) {
  Run(10, {script::TypeInto("Edit1", "bir"), script::Click("Tamam")});
  Run(10, {script::TypeInto("Edit1", " iki"), script::CloseBox()});
  // Reopening makes the handler compute the fields again, now from the text typed before the
  // cancelled close.
  dm_.Ora_Parametreler.Close();
  dm_.Ora_Parametreler.Open();
  EXPECT_EQ(Value("Parametre1"), "bir iki");
}

TEST(Form1ErrorTest, AFailingOpenInTamamShowsTheErrorAndKeepsTheDialog) {
  testing::SqliteStore store;
  store.ExecuteFile("rapor", KAVRELIN_STORE_SCHEMA "/rapor.sql");  // no adr.kurum
  store.Execute("rapor", "INSERT INTO parametre (ITEMID, PARAMETRE1) VALUES (10, 'Unvan')");
  Tdm_DLLRapor dm;
  dm.euOracleSession.SetLogonDatabase(store.DataSourceName());
  dm.euOracleSession.LogOn();
  TForm1 form(dm);
  auto owned = std::make_unique<ui::ScriptedToolkit>();
  // The reference is taken before ownership moves into InstallToolkit, since the pointer is null
  // afterwards.
  ui::ScriptedToolkit& toolkit = *owned;
  ui::InstallToolkit(std::move(owned));
  toolkit.AddShowing("Form1", {script::Click("Tamam"), script::CloseBox()});
  form.CurrentItemId = 10;
  form.FrmEllegirisAc(10);
  ASSERT_EQ(toolkit.Messages().size(), 1u);
  EXPECT_FALSE(toolkit.Messages().front().empty());
  EXPECT_EQ(toolkit.Showings().back().result, ModalResult::Cancel);
  // The script reached its CloseBox, which shows that the failed Tamam left the dialog open.
  EXPECT_FALSE(toolkit.Showings().back().script_ran_out);
  ui::InstallToolkit(nullptr);
}

}  // namespace
}  // namespace kavrelin
