// The template tools' probe of a report run takes the run's own steps: where
// a real run stops, the probe's first fault names the same step, it names
// every later one too, and nothing of it reaches the command's own toolkit.
#include "tools/template/run_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"
#include "report/report_run.h"
#include "tests/support/report_test_template.h"
#include "tests/support/sqlite_store.h"
#include "tests/support/test_files.h"
#include "tools/template/template_fit.h"

namespace kavrelin {
namespace {

constexpr int kSheetItem = 1;   // no field labels
constexpr int kFieldsItem = 2;  // with field labels

std::vector<std::string> Steps(const std::vector<tools::StepText>& texts) {
  std::vector<std::string> steps;
  for (const tools::StepText& text : texts) steps.push_back(text.step);
  return steps;
}

class RunProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.LoadDemo();
    store_.SetTemplate(test::kAddressesAndFieldsTemplate);
    store_.Execute("rapor", test::kInsertTwoVariableSql);
    store_.Execute("rapor",
                   "INSERT INTO rb_sql (SQLID, SQLADI, SQL) VALUES (91, 'yok', "
                   "'SELECT KURUMNO, KURUMUNVANI FROM ADR.KURUM')");
    setenv("KAVRELIN_SETTINGS", (store_.Folder() + "/no-settings").c_str(), 1);
    auto outer = std::make_unique<ui::ScriptedToolkit>();
    outer_ = outer.get();
    ui::InstallToolkit(std::move(outer));
    module_ = std::make_unique<Tdm_DLLRapor>();
    form_ = std::make_unique<TForm1>(*module_);
    module_->euOracleSession.SetLogonUsername("rapor");
    module_->euOracleSession.SetLogonDatabase(store_.DataSourceName());
    module_->euOracleSession.LogOn();
    module_->ReadDefinitions();
    sys::SetDiagnosticFile(LogPath());
  }

  void TearDown() override {
    sys::SetDiagnosticFile("");
    form_.reset();
    module_.reset();
    ui::InstallToolkit(nullptr);
  }

  std::string LogPath() const { return store_.Folder() + "/diagnostic.log"; }

  testing::SqliteStore store_;
  ui::ScriptedToolkit* outer_ = nullptr;
  std::unique_ptr<Tdm_DLLRapor> module_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(RunProbeTest, TheFirstFaultIsWhereARunStopsAndEveryLaterOneIsNamed) {
  const std::vector<std::string> details = {"ora_yetkililer", "ora_ortaklar", "ora_adresler",
                                            "ora_telefonlar"};
  struct Case {
    const char* member;
    int32_t sqlid;
    int32_t itemid;
    std::vector<std::string> faults;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases = {
      {"1001", 1, kSheetItem, {}, {}},
      {"1001", 77, kSheetItem, {"DsRapor"}, {"rb_sql has no stored query 77"}},
      {"1001", test::kTwoVariableSql, kSheetItem, {"DsRapor"}, {}},  // a second variable
      {"1001", 91, kSheetItem, {"DsRapor"}, {}},  // no variable to bind the member to
      {"10x1", 1, kSheetItem, details, {}},
      {"1001", 1, 77, {}, {"rb_item has no item 77: no report is shown"}},
  };
  for (const Case& use : cases) {
    const std::string label = std::string(use.member) + ", sql " + std::to_string(use.sqlid) +
                              ", item " + std::to_string(use.itemid);
    tools::ProbedRun probed;
    {
      tools::RunProbe probe(*module_);
      probed = probe.Run(use.member, use.sqlid, use.itemid);
    }
    EXPECT_EQ(Steps(probed.faults), use.faults) << label;
    std::vector<std::string> notes;
    for (const tools::StepText& note : probed.notes) notes.push_back(note.text);
    EXPECT_EQ(notes, use.notes) << label;

    std::filesystem::remove(LogPath());
    raporla(*module_, *form_, use.member, use.sqlid, use.itemid);
    const std::string log = testing::ReadFileOrEmpty(LogPath());
    if (use.faults.empty()) {
      EXPECT_EQ(log.find("failed at"), std::string::npos) << label << "\n" << log;
    } else {
      EXPECT_NE(log.find(") failed at " + use.faults.front() + ": " + probed.faults.front().text),
                std::string::npos)
          << label << "\n"
          << log;
      EXPECT_EQ(outer_->Messages().back(), kRunErrorMessage) << label;
    }
    for (const std::string& note : use.notes)
      EXPECT_NE(log.find(note), std::string::npos) << label << "\n" << log;
  }
}

// Debug mode's messages and the fields dialog stay inside the probe; "Tamam"
// opens the parameter pipeline's dataset as in a run, and the command's own
// toolkit is current again afterwards.
TEST_F(RunProbeTest, DebugMessagesAndTheFieldsDialogStayInTheProbe) {
  module_->DebugMode = "1";
  tools::ProbedRun probed;
  {
    tools::RunProbe probe(*module_);
    probed = probe.Run("1001", 1, kFieldsItem);
    EXPECT_TRUE(probed.faults.empty());
    EXPECT_TRUE(module_->Ora_Parametreler.Active());
    const tools::OfferedPipelines offered = tools::CollectPipelines(*module_, probed);
    const tools::PipelineFields& parameters = offered.at("parametreler");
    EXPECT_EQ(parameters.open_error, "");
    EXPECT_EQ(parameters.fields.count("parametre1"), 1u);
  }
  ASSERT_EQ(probed.messages.size(), 4u);
  EXPECT_EQ(probed.messages[0], "Kurumno : 1001");
  EXPECT_EQ(probed.messages[2], "ItemID : 2");
  EXPECT_EQ(probed.messages[3].back(), '1');  // the item count
  EXPECT_TRUE(probed.dialog_texts.empty());
  EXPECT_EQ(&ui::CurrentToolkit(), outer_);
  EXPECT_TRUE(outer_->Messages().empty());
  EXPECT_TRUE(outer_->Showings().empty());
}

// "Tamam" cannot open the parameter dataset: the dialog shows the error and
// the run goes on; the pipeline, opened as a report opens it, keeps the
// database's reason.
TEST_F(RunProbeTest, AFieldsDialogThatCannotTakeItsValuesIsReportedWithTheReason) {
  module_->Ora_Parametreler.SQL().SetText("SELECT KURUMUNVANI FROM ADR.YOK");
  tools::RunProbe probe(*module_);
  const tools::ProbedRun probed = probe.Run("1001", 1, kFieldsItem);
  EXPECT_TRUE(probed.faults.empty());
  ASSERT_EQ(probed.dialog_texts.size(), 1u);
  EXPECT_NE(probed.dialog_texts[0].find("YOK"), std::string::npos) << probed.dialog_texts[0];
  const std::vector<std::string> problems = tools::RunProblems(probed);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "the fields dialog's \"Tamam\" shows: " + probed.dialog_texts[0]);
  const tools::OfferedPipelines offered = tools::CollectPipelines(*module_, probed);
  EXPECT_NE(offered.at("parametreler").open_error.find("YOK"), std::string::npos)
      << offered.at("parametreler").open_error;
}

}  // namespace
}  // namespace kavrelin
