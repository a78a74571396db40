// The report run end to end, natively: the library's boundary functions over
// a SQLite store built from store/ through the real ODBC driver, with the
// dialogs, message boxes and preview answered by the scripted toolkit.
#include "report/report_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boundary/lifecycle.h"
#include "dmmaindll/dm_dllrapor.h"
#include "platform/render/image.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/support/host_store.h"
#include "tests/support/report_test_template.h"
#include "tests/support/sql_script.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin {
namespace {

namespace script = ui::script;

constexpr int kSheetItem = 1;   // "Üye Bilgi Formu", no field labels
constexpr int kFieldsItem = 2;  // "Faaliyet Belgesi", with field labels
constexpr int kOtherFolderItem = 3;
constexpr int kSheetSql = 1;
using test::kTwoVariableSql;
constexpr const char* kThreeAddressMember = "1003";  // 70020, 70021, 70022
constexpr const char* kOneAddressMember = "1002";    // 70010

using testing::SqlLiteral;

class ReportRunTest : public ::testing::Test {
 protected:
  // The starting point is debug messages off and address mode A, which asks nothing and keeps all
  // addresses. A test that needs something else calls Definitions again before it logs on.
  void SetUp() override {
    store_.SetTemplate(test::kAddressesAndFieldsTemplate);
    store_.Execute("rapor", test::kInsertTwoVariableSql);
    Definitions("0", "A");
  }

  // store_ is a member and is destroyed after TearDown, so the session is closed while its
  // database still exists.
  void TearDown() override {
    Kapat();
    ui::InstallToolkit(nullptr);
  }

  void Definitions(const std::string& debug_mode, const std::string& address_mode) {
    store_.SetDefinition("DEBUG_MODE", debug_mode);
    store_.SetDefinition("ADRES_PARAMETRE", address_mode);
  }

  // Logs on with a fresh scripted toolkit; the logon's own messages are
  // dropped so that each test sees only the run's.
  ui::ScriptedToolkit& LogOn() {
    ui::InstallToolkit(std::make_unique<ui::ScriptedToolkit>());
    // An ASSERT would not compile here, since it returns nothing from a function that must return
    // a reference.
    EXPECT_EQ(Connectrpr(), 1);
    auto toolkit = std::make_unique<ui::ScriptedToolkit>();
    // The reference stays good until another toolkit is installed, so a second LogOn ends the use
    // of the first one's result.
    ui::ScriptedToolkit& scripted = *toolkit;
    ui::InstallToolkit(std::move(toolkit));
    return scripted;
  }

  // Joins the pages of the latest preview. Calling back() on an empty list is undefined, so
  // callers first assert that there is a preview.
  static std::string PreviewText(const ui::ScriptedToolkit& toolkit) {
    std::string text;
    for (const auto& page : toolkit.Previews().back().pages) text += page.PlainText();
    return text;
  }

  static std::vector<std::string> ShownForms(const ui::ScriptedToolkit& toolkit) {
    std::vector<std::string> forms;
    for (const auto& showing : toolkit.Showings()) forms.push_back(showing.form);
    return forms;
  }

  static std::string AddressSql() { return dm_DLLRapor()->ora_adresler.SQL().Text(); }

  testing::HostStore store_;
};

// Collects the address numbers printed in a report, in order, taking the first "ADRES " of a line.
// The numbers must have five digits: "ADRES 70020" gives the five characters after the six of the
// label.
std::vector<std::string> AddressLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while ((start = text.find("ADRES ", start)) != std::string::npos) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start + 6, 5));
    // On a last line without a line break the search restarts at the end of the text, finds
    // nothing and ends the loop.
    start = end == std::string::npos ? text.size() : end;
  }
  return lines;
}

TEST_F(ReportRunTest, DebugModeShowsTheArgumentsAndTheItemCountBeforeAnyDialog) {
  Definitions("1", "S");
  ui::ScriptedToolkit& toolkit = LogOn();
  // This runs as each dialog opens. Both must see the same five messages, so nothing may be
  // reported between the dialogs either.
  toolkit.OnShow = [&toolkit](ui::Form&) {
    EXPECT_EQ(toolkit.Messages().size(), 5u) << "the messages come before the first dialog";
  };
  toolkit.AddShowing("frm_adressec", {script::Check("chk_all"), script::Click("Tamam")});
  toolkit.AddShowing("Form1", {script::Click("Tamam")});
  EXPECT_EQ(RaporlaOnCheckedInstances(kThreeAddressMember, kSheetSql, kFieldsItem), 1);
  // The bare member number comes first, then the three arguments with their labels, then the
  // number of report items found, here 1.
  const std::vector<std::string> expected = {
      "1003", "Kurumno : 1003", "sqlid : 1", "ItemID : 2",
      "Dataset\"e Gelen Rapor Sayısı Func:itemidToraporadi  =1"};
  EXPECT_EQ(toolkit.Messages(), expected);
  EXPECT_EQ(toolkit.Previews().size(), 1u);
}

TEST_F(ReportRunTest, DebugModeOffShowsOnlyThePreview) {
  ui::ScriptedToolkit& toolkit = LogOn();
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kSheetItem), 1);
  EXPECT_TRUE(toolkit.Messages().empty());
  // No dialog is due: mode A does not ask for addresses, and this item has no field labels to fill
  // in.
  EXPECT_TRUE(toolkit.Showings().empty());
  ASSERT_EQ(toolkit.Previews().size(), 1u);
  const std::string text = PreviewText(toolkit);
  EXPECT_NE(text.find("Karadeniz Tekstil Sanayi ve Ticaret A.Ş."), std::string::npos) << text;
  const std::vector<std::string> all = {"70001", "70002", "70003", "70004"};
  EXPECT_EQ(AddressLines(text), all);
}

TEST_F(ReportRunTest, DialogsComeInOrderAndTheReportHoldsThePickedAddressesAndTypedFields) {
  Definitions("0", "S");
  ui::ScriptedToolkit& toolkit = LogOn();
  bool main_query_ran_before_dialogs = false;
  toolkit.OnShow = [&](ui::Form&) {
    main_query_ran_before_dialogs |= dm_DLLRapor()->DsRapor.Active();
  };
  toolkit.AddShowing("frm_adressec", {script::Select({0, 2}), script::Click("Tamam")});
  toolkit.AddShowing(
      "Form1", {script::TypeInto("Edit1", "2026/77"), script::TypeInto("Edit2", "Ankara Valiliği"),
                script::Click("Tamam")});
  EXPECT_EQ(RaporlaOnCheckedInstances(kThreeAddressMember, kSheetSql, kFieldsItem), 1);
  EXPECT_EQ(ShownForms(toolkit), (std::vector<std::string>{"frm_adressec", "Form1"}));
  EXPECT_FALSE(main_query_ran_before_dialogs);
  ASSERT_EQ(toolkit.Previews().size(), 1u);
  const std::string text = PreviewText(toolkit);
  EXPECT_EQ(AddressLines(text), (std::vector<std::string>{"70020", "70022"}));
  EXPECT_NE(text.find("ALAN1=2026/77 ALAN2=Ankara Valiliği"), std::string::npos) << text;
}

TEST_F(ReportRunTest, NoRowsShowsTheMessageAfterTheDialogsAndNoPreview) {
  Definitions("0", "A");
  ui::ScriptedToolkit& toolkit = LogOn();
  toolkit.AddShowing("Form1", {script::Click("Tamam")});
  EXPECT_EQ(RaporlaOnCheckedInstances("9999", kSheetSql, kFieldsItem), 1);
  EXPECT_EQ(ShownForms(toolkit), (std::vector<std::string>{"Form1"}));
  EXPECT_EQ(toolkit.Messages(), (std::vector<std::string>{kNoRowsMessage}));
  EXPECT_TRUE(toolkit.Previews().empty());
  EXPECT_TRUE(dm_DLLRapor()->ora_telefonlar.Active());
}

TEST_F(ReportRunTest, ItemsThatCannotBePrintedEndSilently) {
  ui::ScriptedToolkit& toolkit = LogOn();
  for (const int item : {12345, kOtherFolderItem}) {
    EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, item), 1);
    EXPECT_TRUE(dm_DLLRapor()->DsRapor.Active()) << "the main query still runs for item " << item;
  }
  EXPECT_TRUE(toolkit.Messages().empty());
  EXPECT_TRUE(toolkit.Previews().empty());
}

TEST_F(ReportRunTest, AMissingOrUnrunnableStoredQueryShowsTheGeneralError) {
  Definitions("0", "S");
  ui::ScriptedToolkit& toolkit = LogOn();
  toolkit.AddShowing("frm_adressec", {script::Check("chk_all"), script::Click("Tamam")});
  // No stored query has this number. The member has three addresses, so mode S still opens the
  // dialog before the error.
  EXPECT_EQ(RaporlaOnCheckedInstances(kThreeAddressMember, 4711, kSheetItem), 1);
  EXPECT_EQ(ShownForms(toolkit), (std::vector<std::string>{"frm_adressec"}))
      << "the error comes after the detail datasets and the dialogs";
  // Here the query exists, but it needs a second variable, which the run does not supply.
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kTwoVariableSql, kSheetItem), 1);
  EXPECT_EQ(RaporlaOnCheckedInstances("10a1", kSheetSql, kSheetItem), 1)
      << "not a number for KURUMNO";
  EXPECT_EQ(toolkit.Messages(),
            (std::vector<std::string>{kRunErrorMessage, kRunErrorMessage, kRunErrorMessage}));
  EXPECT_TRUE(toolkit.Previews().empty());
}

TEST_F(ReportRunTest, WithoutInstancesOrMemberNumberTheGeneralErrorInsteadOfACrash) {
  // LogOn is not used, because these runs must meet the library before its instances exist and
  // then before it is connected.
  auto toolkit = std::make_unique<ui::ScriptedToolkit>();
  ui::ScriptedToolkit& scripted = *toolkit;
  ui::InstallToolkit(std::move(toolkit));
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kSheetItem), 1);
  // Hazirla creates the instances without logging on. The null member number and the missing logon
  // are then two separate causes of the same error.
  ASSERT_EQ(Hazirla(), 1);
  EXPECT_EQ(RaporlaOnCheckedInstances(nullptr, kSheetSql, kSheetItem), 1);
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kSheetItem), 1) << "not logged on";
  EXPECT_EQ(scripted.Messages(),
            (std::vector<std::string>{kRunErrorMessage, kRunErrorMessage, kRunErrorMessage}));
}

// The tools that show what a run gives (template check and preview) open
// the detail data with the run's own steps but ask no one: the pick mode
// then keeps every address.
TEST_F(ReportRunTest, WithoutTheDialogThePickModeKeepsEveryAddress) {
  Definitions("0", "S");
  ui::ScriptedToolkit& toolkit = LogOn();
  DetaylariAc(*dm_DLLRapor(), kThreeAddressMember, AddressDialog::NotShown);
  EXPECT_TRUE(toolkit.Showings().empty());
  EXPECT_EQ(dm_DLLRapor()->ora_adresler.RecordCount(), 3);
  EXPECT_TRUE(dm_DLLRapor()->ora_telefonlar.Active());
}

// One address mode with the member it is tried on, the answers to the dialog, and what must then
// be printed and stand in the SQL.
struct AddressCase {
  const char* mode;
  const char* member;
  std::vector<ui::ScriptAction> dialog;  // empty: the dialog must not show
  std::vector<std::string> addresses;
  const char* last_sql_line;  // the address SQL's last line after the run
};

// The parameter is a position in AddressCases(), so a failing case is reported by its number in
// that table.
class AddressModeTest : public ReportRunTest, public ::testing::WithParamInterface<int> {};

// The table is built on the first call, so it is complete whenever the instantiation below asks
// for its size.
const std::vector<AddressCase>& AddressCases() {
  // Y keeps correspondence addresses. S asks only when there is a choice, so one address opens no
  // dialog, and with chk_all checked the later Select({1}) narrows nothing. Picked rows become a
  // list of numbers: rows 1 and 2 of member 1003 give 70021 and 70022. A number is used as the
  // address type exactly as written, so "03" stays "03". A lower-case a and "2 or 1=1" are no
  // known mode and no number, so they add no condition and all four addresses print.
  static const std::vector<AddressCase> cases = {
      {"A", "1001", {}, {"70001", "70002", "70003", "70004"}, "ADRES.KURUMNO = :KURUMNO"},
      {"Y", "1001", {}, {"70001", "70003"}, " and yazismaadresi='T'"},
      {"S", kOneAddressMember, {}, {"70010"}, "ADRES.KURUMNO = :KURUMNO"},
      {"S",
       kThreeAddressMember,
       {script::Check("chk_all"), script::Select({1}), script::Click("Tamam")},
       {"70020", "70021", "70022"},
       "ADRES.KURUMNO = :KURUMNO"},
      {"S",
       kThreeAddressMember,
       {script::Select({1, 2}), script::Click("Tamam")},
       {"70021", "70022"},
       " and adres.adresno in (70021,70022 )"},
      {"2", "1001", {}, {"70002"}, " and adres.adrestipikodu = 2"},
      {"03", "1001", {}, {"70003"}, " and adres.adrestipikodu = 03"},
      {"a", "1001", {}, {"70001", "70002", "70003", "70004"}, "ADRES.KURUMNO = :KURUMNO"},
      {"", "1001", {}, {"70001", "70002", "70003", "70004"}, "ADRES.KURUMNO = :KURUMNO"},
      {"2 or 1=1", "1001", {}, {"70001", "70002", "70003", "70004"}, "ADRES.KURUMNO = :KURUMNO"},
  };
  return cases;
}

std::string LastLine(const std::string& text) {
  // The text must end in CR LF, as the dataset's SQL text does, and must be at least those two
  // characters long.
  const size_t end = text.size() - 2;  // the final CR LF
  // Looks for the line break before the last line, starting in front of the final one. In
  // "a\r\nb\r\n" end is 4, the break is found at 1, and the last line is the one character at 3.
  const size_t start = text.rfind("\r\n", end - 1);
  const std::string line =
      text.substr(start == std::string::npos ? 0 : start + 2, end - (start + 2));
  return line;
}

TEST_P(AddressModeTest, OpensTheAddressesTheModeChooses) {
  const AddressCase& address_case = AddressCases()[static_cast<size_t>(GetParam())];
  Definitions("0", address_case.mode);
  ui::ScriptedToolkit& toolkit = LogOn();
  if (!address_case.dialog.empty()) toolkit.AddShowing("frm_adressec", address_case.dialog);
  EXPECT_EQ(RaporlaOnCheckedInstances(address_case.member, kSheetSql, kSheetItem), 1);
  // A case without answers also proves that no dialog opened. One that did would be recorded here
  // even though it had no script.
  EXPECT_EQ(toolkit.Showings().size(), address_case.dialog.empty() ? 0u : 1u);
  EXPECT_TRUE(toolkit.Messages().empty());
  ASSERT_EQ(toolkit.Previews().size(), 1u);
  EXPECT_EQ(AddressLines(PreviewText(toolkit)), address_case.addresses);
  const std::string sql = AddressSql();
  // For a mode that adds nothing, the member filter must still be on the last line. A condition
  // added as a line of its own would push it up.
  EXPECT_NE(LastLine(sql).find(address_case.last_sql_line), std::string::npos) << sql;
}

// Range leaves out its end, so ten cases give 0 to 9, and a case added to the table runs without a
// change here.
INSTANTIATE_TEST_SUITE_P(Modes, AddressModeTest,
                         ::testing::Range(0, static_cast<int>(AddressCases().size())));

TEST_F(ReportRunTest, TwoRunsInCorrespondenceModeCarryTheClauseOnce) {
  Definitions("0", "Y");
  ui::ScriptedToolkit& toolkit = LogOn();
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kSheetItem), 1);
  // The second run uses the same session and so the same dataset, whose SQL already carries the
  // clause from the first.
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kSheetItem), 1);
  const std::string sql = AddressSql();
  const std::string clause = " and yazismaadresi='T'";
  // The first and the last occurrence are the same one, so the clause is not doubled. That it is
  // there at all shows in the two addresses printed below.
  EXPECT_EQ(sql.find(clause), sql.rfind(clause)) << sql;
  ASSERT_EQ(toolkit.Previews().size(), 2u);
  EXPECT_EQ(AddressLines(PreviewText(toolkit)), (std::vector<std::string>{"70001", "70003"}));
}

// A member list whose addresses follow each listed member: the address
// dataset, bound to the requesting member by the run, runs again for each
// row, and is back on the requesting member's addresses afterwards.
TEST_F(ReportRunTest, ALinkedSubReportFollowsEachListedMember) {
  store_.Execute("rapor",
                 "INSERT INTO rb_sql (SQLID, SQLADI, SQL) VALUES (91, 'liste', "
                 "'SELECT KURUMNO, KURUMUNVANI FROM ADR.KURUM WHERE KURUMNO >= :KURUMNO "
                 "ORDER BY KURUMNO')");
  store_.Execute("rapor", "UPDATE rb_item SET TEMPLATE = " + SqlLiteral(R"({"kavrelin_template": 1,
   "detail": {"height_um": 4000, "components": [
     {"kind": "field", "pipeline": "Pip_Rapor", "field": "KURUMNO", "width_um": 20000, "height_um": 4000},
     {"kind": "subreport", "pipeline": "adresler", "top_um": 4000,
      "links": [{"master": "KURUMNO", "detail": "KURUMNO"}],
      "detail": {"height_um": 4000, "components": [
        {"kind": "memo", "text": "ADRES {adresler.ADRESNO}", "width_um": 80000, "height_um": 4000}]}}]}})") +
                              " WHERE ITEM_ID = 1");
  ui::ScriptedToolkit& toolkit = LogOn();
  EXPECT_EQ(RaporlaOnCheckedInstances("1002", 91, kSheetItem), 1);
  EXPECT_TRUE(toolkit.Messages().empty());
  ASSERT_EQ(toolkit.Previews().size(), 1u);
  EXPECT_EQ(PreviewText(toolkit),
            "1002\nADRES 70010\n1003\nADRES 70020\nADRES 70021\nADRES 70022\n1004\n");
  oracle::OracleDataSet& addresses = dm_DLLRapor()->ora_adresler;
  ASSERT_TRUE(addresses.Active());
  EXPECT_EQ(addresses.VariableText(0).value_or(""), "1002");
  EXPECT_EQ(addresses.RecordCount(), 1);
  EXPECT_EQ(addresses.FieldByName("ADRESNO").AsString(), "70010");
}

// The address query as stored decides what a member's report may show: a
// comment on its last line swallows no appended condition, and a text that
// does not filter by the member's number prints nobody's addresses.
TEST_F(ReportRunTest, FixedSqlOneEndingInACommentOrWithoutTheMemberVariable) {
  Definitions("0", "Y");
  // A condition added to the same line would become part of this comment, and mode Y would then
  // print all four addresses instead of two.
  store_.Execute("rapor", "UPDATE sabitsqller SET SQL = SQL || ' -- yorum' WHERE SABITSQLID = 1");
  ui::ScriptedToolkit& toolkit = LogOn();
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kSheetItem), 1);
  ASSERT_EQ(toolkit.Previews().size(), 1u);
  EXPECT_EQ(AddressLines(PreviewText(toolkit)), (std::vector<std::string>{"70001", "70003"}));
  // Ends the session so that the next LogOn starts a new one and the changed query is read from
  // the store.
  Kapat();

  Definitions("0", "A");
  // The query stays valid SQL but no longer mentions the member variable. Run as it is, it would
  // return the addresses of all members, so the run must refuse it.
  store_.Execute("rapor",
                 "UPDATE sabitsqller SET SQL = replace(SQL, 'ADRES.KURUMNO = :KURUMNO', '1 = 1') "
                 "WHERE SABITSQLID = 1");
  ui::ScriptedToolkit& second = LogOn();
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kSheetItem), 1);
  EXPECT_EQ(second.Messages(), std::vector<std::string>{kRunErrorMessage});
  EXPECT_TRUE(second.Previews().empty());
}

// A stored query longer than its field (5000 characters) is never run cut:
// here the cut would fall just before "AND KURUMNO <= :KURUMNO", and the
// rest would still run and list every member from 1001 on.
TEST_F(ReportRunTest, AStoredQueryLongerThanItsFieldEndsTheRunInsteadOfRunningCut) {
  const std::string tail = " */ KURUMNO FROM ADR.KURUM WHERE KURUMNO >= :KURUMNO";
  std::string head = "SELECT /* ";
  // The filler sits inside an SQL comment and brings head to exactly 5000 characters: 10 for the
  // start, 4938 for the filler and 52 for the tail. Up to there the text is a complete query.
  head += std::string(5000 - head.size() - tail.size(), 'x') + tail;
  // The upper bound begins at character 5001, so a cut at the field's length would remove just
  // this condition.
  store_.Execute("rapor", "INSERT INTO rb_sql (SQLID, SQLADI, SQL) VALUES (92, 'uzun', " +
                              SqlLiteral(head + " AND KURUMNO <= :KURUMNO") + ")");
  ui::ScriptedToolkit& toolkit = LogOn();
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", 92, kSheetItem), 1);
  EXPECT_EQ(toolkit.Messages(), std::vector<std::string>{kRunErrorMessage});
  EXPECT_TRUE(toolkit.Previews().empty());
}

// A host stays logged on all day. Between its reports it holds no statement
// open on the store (the logon's on-demand datasets and the fields dialog's
// parameters included), so an administrator's change of any schema file
// commits at once (the data source waits 2 s for a lock, then fails with
// "database is locked"), and the next report prints it.
TEST_F(ReportRunTest, BetweenReportsAnAdministratorChangesTheStoreAndTheNextReportShowsIt) {
  ui::ScriptedToolkit& toolkit = LogOn();
  toolkit.AddShowing("Form1", {script::Click("Tamam")});
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kFieldsItem), 1);
  ASSERT_EQ(toolkit.Previews().size(), 1u);
  EXPECT_NE(PreviewText(toolkit).find("Karadeniz Tekstil"), std::string::npos);
  EXPECT_NO_THROW(store_.Execute("rapor", "UPDATE tanim SET ACIKLAMA = ACIKLAMA"));
  EXPECT_NO_THROW(store_.Execute(
      "adr", "UPDATE kurum SET KURUMUNVANI = 'Karadeniz Örme A.Ş.' WHERE KURUMNO = 1001"));
  toolkit.AddShowing("Form1", {script::Click("Tamam")});
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kFieldsItem), 1);
  ASSERT_EQ(toolkit.Previews().size(), 2u);
  EXPECT_NE(PreviewText(toolkit).find("Karadeniz Örme A.Ş."), std::string::npos)
      << PreviewText(toolkit);
  // The logon's on-demand datasets stay open, their rows still to be read.
  EXPECT_TRUE(dm_DLLRapor()->Ora_SqlListesi.Active());
  EXPECT_TRUE(dm_DLLRapor()->template_.Active());
  EXPECT_FALSE(dm_DLLRapor()->Ora_SqlListesi.Fetching());
  // Read on, it runs its query again past the row it holds.
  oracle::OracleDataSet& listed = dm_DLLRapor()->Ora_SqlListesi;
  EXPECT_EQ(listed.FieldByName("SQLID").AsString(), "1");
  listed.Next();
  EXPECT_EQ(listed.FieldByName("SQLID").AsString(), "2");
  EXPECT_EQ(listed.RecordCount(), 2);
}

// The store's shared picture is read for each report: an administrator who
// replaces the chamber's logo between two reports of a host's day sees the
// new one in the next report (the run holds nothing of rb_resim open, so
// the change commits at once).
TEST_F(ReportRunTest, AStoredPictureChangedBetweenReportsShowsInTheNext) {
  store_.SetTemplate(
      R"({"kavrelin_template": 1, "title": {"height_um": 20000, "components": [
        {"kind": "image", "key": "ODA_LOGO", "width_um": 40000, "height_um": 18000}]}})");
  const auto shown = [](const ui::ScriptedToolkit& toolkit) {
    const std::vector<render::ImageShape>& images = toolkit.Previews().back().pages.at(0).images;
    return images.size() == 1 && images[0].image ? images[0].image->file : std::string("(none)");
  };
  ui::ScriptedToolkit& toolkit = LogOn();
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kSheetItem), 1);
  ASSERT_EQ(toolkit.Previews().size(), 1u);
  const std::string store = KAVRELIN_STORE_DIR;
  EXPECT_EQ(shown(toolkit), testing::ReadFileOrEmpty(store + "/images/oda-logo.png"));
  const std::string jpeg = testing::ReadFileOrEmpty(store + "/images/1003.jpg");
  EXPECT_NO_THROW(store_.Execute("rapor", "UPDATE rb_resim SET RESIM = X'" + testing::HexOf(jpeg) +
                                              "' WHERE RESIMKODU = 'ODA_LOGO'"));
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", kSheetSql, kSheetItem), 1);
  ASSERT_EQ(toolkit.Previews().size(), 2u);
  EXPECT_EQ(shown(toolkit), jpeg);
}

// A stored picture far past the decoder's limit is refused for its size, at
// a run and in the template tools' list, without being read whole: a 32-bit
// host has no room for the few copies of a huge one that reading it took.
TEST_F(ReportRunTest, AHugeStoredPictureIsRefusedForItsSizeWithoutBeingReadWhole) {
  store_.Execute("rapor",
                 "INSERT INTO rb_resim (RESIMKODU, RESIM) VALUES ('HUGE', zeroblob(64 * 1048576))");
  LogOn();
  StoredImages& pictures = dm_DLLRapor()->stored_images;
  const std::optional<std::string> file = pictures.StoredImage("HUGE");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), render::kMaxImageFileBytes + 1);
  EXPECT_THROW(
      try { render::DecodeImage(*file); } catch (const render::ImageError& error) {
        EXPECT_STREQ(error.what(), "the image file is larger than 16 MiB");
        throw;
      },
      render::ImageError);
  const std::vector<StoredImageRow> rows = pictures.List();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].key, "HUGE");
  EXPECT_EQ(rows[0].file.size(), render::kMaxImageFileBytes + 1);
  EXPECT_EQ(rows[1].file,
            testing::ReadFileOrEmpty(std::string(KAVRELIN_STORE_DIR) + "/images/oda-logo.png"));

  // The same for a picture of the member's own row (a field_image's BLOB).
  store_.Execute("rapor",
                 "INSERT INTO rb_sql (SQLID, SQLADI, SQL) VALUES (9, 'logo', 'select k.kurumno, "
                 "zeroblob(64 * 1048576) as logo from adr.kurum k where k.kurumno = :KURUMNO')");
  Tdm_DLLRapor& module = *dm_DLLRapor();
  ASSERT_TRUE(LoadStoredQuery(module, 9));
  module.KurumNo = "1001";
  module.VariableSet();
  EXPECT_EQ(module.DsRapor.FieldByName("LOGO").AsString().size(), render::kMaxImageFileBytes + 1);
  module.DsRapor.Close();
}

}  // namespace
}  // namespace kavrelin
