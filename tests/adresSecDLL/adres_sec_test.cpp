// The address selection dialog, driven through the scripted toolkit over a
// member's addresses in a real SQLite store through the real ODBC driver.
#include "adresSecDLL/adres_sec.h"

#include <gtest/gtest.h>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/support/dialog_store.h"

namespace kavrelin {
namespace {

using ui::ModalResult;
namespace script = ui::script;

// Drives the address selection dialog with scripted actions and checks the SQL text, the modal
// result and the dataset position it leaves behind. Choose puts the address query back to its
// starting text, opens it, queues a script and shows the dialog, then returns the query text.
// Tests compare that text with fixed_sql_ plus the expected clause, or reopen the query to see
// which rows survive. The last test skips the toolkit and calls the button handler on a dialog it
// fills itself.
class AdresSecTest : public testing::DialogStoreTest {
 protected:
  // Member 5 owns addresses 7, 12 and 15, and 12 has no address lines. Address 99 belongs to
  // member 6, so it would show up if the member condition stopped working.
  void SetUp() override {
    SetUpStore(
        KAVRELIN_STORE_SCHEMA,
        {{"adr",
          "INSERT INTO il VALUES (34, 'İstanbul');"
          "INSERT INTO ilce VALUES (3401, 34, 'Kadıköy');"
          "INSERT INTO adrestipi VALUES (1, 'İş');"
          "INSERT INTO adrestipi VALUES (2, 'Ev');"
          "INSERT INTO adres (ADRESNO, KURUMNO, ADRESTIPIKODU, ADRESSATIRI1, ADRESSATIRI2, ILKODU, "
          "ILCEKODU) "
          "VALUES (7, 5, 1, 'Moda Cad. 1', 'Kat 2', 34, 3401);"
          "INSERT INTO adres (ADRESNO, KURUMNO, ADRESTIPIKODU, ILKODU, ILCEKODU) VALUES (12, 5, 2, "
          "34, 3401);"
          "INSERT INTO adres (ADRESNO, KURUMNO, ADRESTIPIKODU, ADRESSATIRI1, ILKODU, ILCEKODU) "
          "VALUES (15, 5, 1, 'Bahariye', 34, 3401);"
          "INSERT INTO adres (ADRESNO, KURUMNO, ADRESTIPIKODU, ADRESSATIRI1, ILKODU, ILCEKODU) "
          "VALUES (99, 6, 1, 'Başka üye', 34, 3401)"}});
    fixed_sql_ = dm_.ora_adresler.SQL().Text();
  }

  // Runs whatever SQL text the dataset holds at that moment, so it serves both the fixed query and
  // one the dialog has narrowed.
  void OpenAddresses() {
    oracle::OracleDataSet& addresses = dm_.ora_adresler;
    addresses.Close();
    addresses.SetVariable(0, "5");
    addresses.Open();
    addresses.Next();  // the walk starts where the dataset stands
    addresses.First();
  }

  // Shows the dialog with the actions; returns the SQL text it leaves.
  std::string Choose(std::vector<ui::ScriptAction> actions) {
    // The table test calls Choose repeatedly on one fixture; without this reset the clause of one
    // case would carry over into the next.
    dm_.ora_adresler.SQL().SetText(fixed_sql_);
    OpenAddresses();
    // The script has to be queued first, because the modal call below returns only when the
    // showing has ended.
    toolkit_->AddShowing("frm_adressec", std::move(actions));
    FrmAdresSecAc(dm_);
    return dm_.ora_adresler.SQL().Text();
  }

  std::vector<std::string> AddressNumbersAfterReopen() {
    OpenAddresses();
    std::vector<std::string> numbers;
    for (; !dm_.ora_adresler.Eof(); dm_.ora_adresler.Next()) {
      numbers.push_back(dm_.ora_adresler.FieldByName("ADRESNO").AsString());
    }
    return numbers;
  }

  std::string fixed_sql_;
};

TEST_F(AdresSecTest, ListsOneItemPerAddressAndLeavesTheDatasetPastItsEnd) {
  std::vector<std::string> items;
  toolkit_->OnShow = [&items](ui::Form& shown) {
    auto& dialog = static_cast<Tfrm_adressec&>(shown);
    items = dialog.lst_adres().Items;
    EXPECT_FALSE(dialog.chk_all().Checked);
    EXPECT_EQ(dialog.Caption, "Adres Seç");
  };
  Choose({script::CloseBox()});
  // The item is the number, a space, then both address lines and the type, separated by two
  // spaces. Empty lines keep their separators, so 12 is followed by five spaces.
  EXPECT_EQ(items, (std::vector<std::string>{"7 Moda Cad. 1  Kat 2  İş", "12     Ev",
                                             "15 Bahariye    İş"}));
  // A caller has to reopen the dataset before reading rows again, as AdresleriAc does.
  EXPECT_TRUE(dm_.ora_adresler.Eof());
}

struct ChoiceCase {
  const char* name;
  std::vector<ui::ScriptAction> actions;
  const char* clause;  // the new last line, or "" for an unchanged SQL text
  ModalResult result;
};

TEST_F(AdresSecTest, ChoicesAndTheClauseTheyLeave) {
  // Script indexes are list positions: 0, 1 and 2 stand for addresses 7, 12 and 15. Selecting 2
  // and then 0 therefore still gives "7,15".
  const std::vector<ChoiceCase> cases = {
      {"one item",
       {script::Select({0}), script::Click("Tamam")},
       " and adres.adresno in (7 )",
       ModalResult::Ok},
      {"list order, not selection order",
       {script::Select({2}), script::Select({0}), script::Click("Tamam")},
       " and adres.adresno in (7,15 )",
       ModalResult::Ok},
      {"empty address lines still give the number",
       {script::Select({1}), script::Click("Button1")},
       " and adres.adresno in (12 )",
       ModalResult::Ok},
      {"chk_all wins over a selection",
       {script::Select({0, 1}), script::Check("chk_all"), script::Click("Tamam")},
       "",
       ModalResult::Ok},
      {"nothing selected leaves the SQL", {script::Click("Tamam")}, "", ModalResult::Ok},
      {"double-click takes the clicked item alone",
       {script::Select({0}), script::DoubleClick(2)},
       " and adres.adresno in (15 )",
       ModalResult::Ok},
      {"Kapat ends it as the close box does",
       {script::Select({0}), script::Click("Kapat")},
       "",
       ModalResult::Cancel},
      {"close box", {script::Select({0, 2}), script::CloseBox()}, "", ModalResult::Cancel},
      {"keyboard: Tab to the list, Space, Tab to Tamam, Enter",
       {script::Tab(), script::Space(), script::Tab(), script::Enter()},
       " and adres.adresno in (7 )",
       ModalResult::Ok},
  };
  for (const ChoiceCase& choice : cases) {
    std::string sql = Choose(choice.actions);
    std::string expected = fixed_sql_;
    // The clause is a line of its own in the SQL text, which ends each line with a break.
    if (*choice.clause != '\0') expected += std::string(choice.clause) + "\r\n";
    EXPECT_EQ(sql, expected) << choice.name;
    EXPECT_EQ(toolkit_->Showings().back().result, choice.result) << choice.name;
    // A script that runs out also ends in Cancel, so the result alone would not prove that Kapat
    // closed the form.
    EXPECT_FALSE(toolkit_->Showings().back().script_ran_out) << choice.name;
  }
}

TEST_F(AdresSecTest, TheNarrowedQueryRunsAndKeepsTheChosenAddresses) {
  Choose({script::Select({0, 2}), script::Click("Tamam")});
  EXPECT_EQ(AddressNumbersAfterReopen(), (std::vector<std::string>{"7", "15"}));
}

// Only plain integers reach the SQL text; an item that does not begin with
// one adds nothing.
TEST_F(AdresSecTest, ItemsWithoutAPlainNumberAddNothing) {
  Tfrm_adressec dialog(dm_);
  for (const char* item : {"7) or 1=1 --  x", "abc  y", "12  z", "", "-3 q"})
    dialog.lst_adres().Add(item);
  for (int index = 0; index < 5; ++index) dialog.lst_adres().SetSelected(index, true);
  dialog.Button1Click();
  // "7)" is refused as a whole rather than cut to 7, while "12" and the negative "-3" pass.
  EXPECT_EQ(dm_.ora_adresler.SQL().Text(), fixed_sql_ + " and adres.adresno in (12,-3 )\r\n");
  EXPECT_EQ(dialog.Result, ModalResult::Ok);
  // An empty selection returns the current text, including the clause just added.
  EXPECT_EQ(dialog.AdrSqliDuzenle({}), dm_.ora_adresler.SQL().Text());
}

}  // namespace
}  // namespace kavrelin
