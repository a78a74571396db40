/*
 * Prints a stored report through ReportExplorer by item name and folder number, and checks which
 * template reaches the preview. The fixture wires two in-memory tables, a designer, a report and
 * the explorer together, and installs a scripted toolkit that records previews and messages. The
 * tests call PrintToScreen and then read that toolkit, so both the printed item and a silent end
 * can be seen. Validation of the folder data is checked too: a pass is kept, a failure is not.
 */
#include "platform/report/report_explorer.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/toolkit_scripted.h"
#include "tests/platform/report/in_memory_data_view_fake.h"

namespace kavrelin::engine {
namespace {

using testing::InMemoryDataViewFake;

// The two templates differ in the label text, so the preview's text tells which row of the item
// table was printed.
const char* const kTemplateA = R"({"kavrelin_template": 1, "name": "A", "title": {"height_um": 5000,
  "components": [{"kind": "label", "text": "Şablon A", "width_um": 50000, "height_um": 5000}]}})";
const char* const kTemplateB = R"({"kavrelin_template": 1, "name": "B", "title": {"height_um": 5000,
  "components": [{"kind": "label", "text": "Şablon B", "width_um": 50000, "height_um": 5000}]}})";

struct ExplorerFixture : ::testing::Test {
  InMemoryDataViewFake folders{{{"FOLDER_ID"}, {"FOLDER_NAME"}, {"PARENT_ID"}},
                               {{"0", "Kök", "-1"}}};
  // The rows share a name but for case, so folder and type must decide: only the last has both
  // FOLDER_ID 0 and ITEM_TYPE 1.
  InMemoryDataViewFake items{
      {{"ITEM_ID"},
       {"FOLDER_ID", ValueKind::Integer},
       {"ITEM_NAME"},
       {"ITEM_SIZE"},
       {"ITEM_TYPE", ValueKind::Integer},
       {"MODIFIED"},
       {"DELETED"},
       {"TEMPLATE", ValueKind::Memo}},
      {{"1", "3", "Üye Listesi", "0", "1", "0", "0", kTemplateA},  // another folder
       {"2", "0", "Üye Listesi", "0", "2", "0", "0", kTemplateA},  // not a report
       {"3", "0", "ÜYE LİSTESİ", "0", "1", "0", "0", kTemplateB}}};
  DBPipeline folder_pipeline{"Pip_Folder", &folders};
  DBPipeline item_pipeline{"Pip_item", &items};
  Report report;
  ReportDesigner designer;
  ReportExplorer explorer;
  // Not the owner: SetUp hands the object to InstallToolkit, so use the pointer only between SetUp
  // and TearDown.
  ui::ScriptedToolkit* toolkit = nullptr;

  void SetUp() override {
    report.AddPipeline(&item_pipeline);
    report.DatabaseSettings = {&item_pipeline, "ITEM_NAME", "TEMPLATE"};
    designer.DesignReport = &report;
    explorer.Designer = &designer;
    explorer.FolderPipeline = &folder_pipeline;
    explorer.ItemPipeline = &item_pipeline;
    auto scripted = std::make_unique<ui::ScriptedToolkit>();
    toolkit = scripted.get();
    ui::InstallToolkit(std::move(scripted));
  }
  void TearDown() override { ui::InstallToolkit(nullptr); }
};

TEST_F(ExplorerFixture, PrintsTheReportItemOfFolderZeroCaseIgnored) {
  // Needs Turkish case rules: the "i" given here has to match the dotted "İ" of "ÜYE LİSTESİ".
  explorer.PrintToScreen("üye listesi", 0);
  ASSERT_EQ(toolkit->Previews().size(), 1u);
  EXPECT_EQ(toolkit->Previews()[0].pages.at(0).PlainText(), "Şablon B\n");
  // The fixture never opens the folder data, so PrintToScreen did.
  EXPECT_TRUE(folders.Active());
  EXPECT_EQ(report.Device, DeviceType::Screen);
}

// Each case ends without a preview and without a message, and says which
// it is when it does not.
TEST_F(ExplorerFixture, EndsSilently) {
  InMemoryDataViewFake bare_folders({{"FOLDER_ID"}}, {});  // lacks FOLDER_NAME and PARENT_ID
  DBPipeline bare_pipeline("Pip_Folder", &bare_folders);
  const struct {
    const char* name;
    const char* item;
    int folder_id;
    std::function<void(ReportExplorer&)> set_up;
  } cases[] = {
      {"no such item", "Yok", 0, [](ReportExplorer&) {}},
      {"no such folder", "Üye Listesi", 7, [](ReportExplorer&) {}},
      {"no designer, report or pipelines", "Üye Listesi", 0,
       [](ReportExplorer& unset) { unset = ReportExplorer(); }},
      {"nothing set and no validation", "Üye Listesi", 0,
       [](ReportExplorer& unset) {
         unset = ReportExplorer();
         unset.ValidateSettings = false;
       }},
      {"folder data without its fields", "Üye Listesi", 0,
       [&](ReportExplorer& strict) { strict.FolderPipeline = &bare_pipeline; }},
  };
  for (const auto& entry : cases) {
    // A new explorer for each case: a passed validation is remembered and would hide the bad
    // settings of a later case.
    ReportExplorer case_explorer;
    case_explorer.Designer = &designer;
    case_explorer.FolderPipeline = &folder_pipeline;
    case_explorer.ItemPipeline = &item_pipeline;
    entry.set_up(case_explorer);
    case_explorer.PrintToScreen(entry.item, entry.folder_id);
    // The cases share one toolkit, so a preview from one also fails those after it; look at the
    // first name printed.
    EXPECT_TRUE(toolkit->Previews().empty()) << entry.name;
    EXPECT_TRUE(toolkit->Messages().empty()) << entry.name;
  }
}

TEST_F(ExplorerFixture, RemembersAPassedValidation) {
  explorer.PrintToScreen("Üye Listesi", 0);
  folders.fail_open = true;
  folders.Close();  // a later failure of the folder data no longer matters
  explorer.PrintToScreen("Üye Listesi", 0);
  EXPECT_EQ(toolkit->Previews().size(), 2u);
}

TEST_F(ExplorerFixture, AFailedValidationIsTriedAgain) {
  folders.fail_open = true;
  explorer.PrintToScreen("Üye Listesi", 0);
  EXPECT_TRUE(toolkit->Previews().empty());
  folders.fail_open = false;
  explorer.PrintToScreen("Üye Listesi", 0);
  EXPECT_EQ(toolkit->Previews().size(), 1u);
}

}  // namespace
}  // namespace kavrelin::engine
