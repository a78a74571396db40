// The kavrelin report and render subcommands as a user runs them: the real
// program, the real library loaded at run time, a SQLite store through the
// real ODBC driver, and an answers file for the dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/report/template_loader.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"
#include "tests/support/test_files.h"
#include "tools/host/render_batch.h"
#include "tools/host/report_options.h"

namespace kavrelin {
namespace {

// The stream is a temporary, so the text is flushed and the file closed when the statement ends; a
// command started next reads it whole. An existing file is replaced, and zero bytes in text are
// written like any others.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Each test gets a store, registry and answers file of its own. Run starts the real program
// against them, and Stderr and Stdout read what it left in the store's folder. Both names are the
// same for every run, so a test that needs the output of one run reads it before the next.
class ReportCommandTest : public ::testing::Test {
 protected:
  // The order matters: the demo data must be in place before its definition and item are changed,
  // and the data source name must be in the registry before a test calls Run.
  void SetUp() override {
    store_.LoadDemo();
    store_.SetDefinition("ADRES_PARAMETRE", "S");
    // Item 1 gets a small template with predictable text: the member's title, then one line "ADRES
    // n" for each record of adresler. The tests look for those lines to see which addresses
    // reached the preview. The JSON stands inside a quoted SQL literal, so it must hold no single
    // quote.
    store_.Execute("rapor",
                   "UPDATE rb_item SET TEMPLATE = '{\"kavrelin_template\": 1, \"name\": \"t\", "
                   "\"title\": {\"height_um\": 5000, \"components\": [{\"kind\": \"field\", "
                   "\"pipeline\": \"Pip_Rapor\", \"field\": \"KURUMUNVANI\", \"width_um\": 150000, "
                   "\"height_um\": 5000}, {\"kind\": \"subreport\", \"pipeline\": \"adresler\", "
                   "\"detail\": {\"height_um\": 5000, \"components\": [{\"kind\": \"memo\", "
                   "\"text\": \"ADRES {adresler.ADRESNO}\", \"width_um\": 150000, "
                   "\"height_um\": 5000}]}}]}}'");
    // The program finds its store through this value, so a test can make the logon fail just by
    // setting another name over it.
    registry_.Set("ServerName", testing::RegistryType::String, store_.DataSourceName());
    answers_ = store_.Folder() + "/answers.json";
    // Rows count from 0: the dialog's first and third addresses are chosen, then Tamam is clicked.
    // For member 1003 that gives 70020 and 70022 and leaves out 70021.
    WriteFile(answers_, R"({"showings": [{"form": "frm_adressec", "actions": [
      {"select": [0, 2]}, {"click": "Tamam"}]}]})");
  }

  // Runs the command with the test's registry and ini files (and no
  // settings file unless settings_ names one); its exit code.
  int Run(const std::string& arguments, const std::string& environment = "") {
    // The variables are joined without a separator, so a non-empty environment must end in a
    // blank, as "KAVRELIN_QUERY_TIMEOUT=1 " does; otherwise KAVRELIN_SETTINGS would run into the
    // value before it.
    return testing::RunProgram(store_.Folder(), KAVRELIN_TOOL, arguments,
                               environment + "KAVRELIN_SETTINGS='" + settings_ + "'");
  }
  std::string Stderr() { return testing::ReadFileOrEmpty(store_.Folder() + "/stderr"); }
  std::string Stdout() { return testing::ReadFileOrEmpty(store_.Folder() + "/stdout"); }

  // Declared before registry_, so it is destroyed after it; the registry never outlives the object
  // whose data source it names by more than the teardown of one test.
  testing::SqliteStore store_;
  testing::RegistryWriter registry_{"SOFTWARE\\VELMORA\\APP"};  // KAVRELIN_REGISTRY, inherited
  std::string answers_;
  // A path with nothing behind it keeps the settings of the machine that runs the tests out of
  // them. A test that wants a settings file assigns its path here, and every later Run of that
  // test uses it.
  std::string settings_ = "/nonexistent";
};

TEST_F(ReportCommandTest, ReportLoadsTheLibraryAnswersTheDialogAndWritesThePreview) {
  const std::string out = store_.Folder() + "/sheet.txt";
  ASSERT_EQ(Run("report --member 1003 --sql 1 --item 1 --answers '" + answers_ + "' --out '" + out +
                "' --library '" + KAVRELIN_LIBRARY + "'"),
            0)
      << Stderr();
  const std::string text = testing::ReadFileOrEmpty(out);
  // The title proves the main query reached the template. The three address checks prove the
  // dialog's answer was applied: the skipped row 70021 must be absent, not merely the chosen ones
  // present.
  EXPECT_NE(text.find("Anadolu Makine İmalat A.Ş."), std::string::npos) << text;
  EXPECT_NE(text.find("ADRES 70020"), std::string::npos) << text;
  EXPECT_EQ(text.find("ADRES 70021"), std::string::npos) << text;
  EXPECT_NE(text.find("ADRES 70022"), std::string::npos) << text;
  // Without --out and without a terminal (here a file), the text goes to
  // standard output rather than nowhere.
  ASSERT_EQ(Run("report --member 1003 --sql 1 --item 1 --answers '" + answers_ + "' --library '" +
                KAVRELIN_LIBRARY + "'"),
            0)
      << Stderr();
  // Compared whole with the file of the first run, so neither the text nor anything around it may
  // differ between the two ways out.
  EXPECT_EQ(Stdout(), text);
}

TEST_F(ReportCommandTest, AFailedLogonIsTheExitCode) {
  // Replaces the data source that SetUp named. The arguments are otherwise ordinary, so the logon
  // is what fails.
  registry_.Set("ServerName", testing::RegistryType::String, "NoSuchDsn");
  EXPECT_EQ(Run("report --member 1001 --sql 1 --item 1 --library '" +
                std::string(KAVRELIN_LIBRARY) + "'"),
            1);
  // The library's message to the user appears on standard error, marked "message: ", since no one
  // is there to close a box.
  EXPECT_NE(Stderr().find("message: Bağlantı Hatası"), std::string::npos) << Stderr();
}

TEST_F(ReportCommandTest, RenderWritesOneFilePerMemberWithAProgressLine) {
  const std::string members = store_.Folder() + "/members.txt";
  // Six lines make four reports: the # line and the blank one are not members. That is why 9999 is
  // the third of 4 in the progress lines below and abc the fourth.
  WriteFile(members, "# demo members\n1001\n\n1002\n9999\nabc\n");
  // With several members this name is only a pattern: member and item go in before the extension,
  // as in batch-1001-1.txt.
  const std::string out = store_.Folder() + "/batch.txt";
  // 9999 is no member: no report, and the batch says so in its exit code;
  // "abc" is refused by the query's variable: the run fails.
  ASSERT_EQ(Run("render --members '" + members + "' --sql 1 --item 1 --out '" + out + "'"), 3)
      << Stderr();
  EXPECT_NE(testing::ReadFileOrEmpty(store_.Folder() + "/batch-1001-1.txt").find("ADRES 70004"),
            std::string::npos);
  EXPECT_NE(testing::ReadFileOrEmpty(store_.Folder() + "/batch-1002-1.txt").find("ADRES 70010"),
            std::string::npos);
  const std::string progress = Stderr();
  EXPECT_NE(progress.find("[3/4] member 9999, item 1: no report\n"), std::string::npos) << progress;
  EXPECT_NE(
      progress.find("[4/4] member abc, item 1: failed: no report, the run ended with an error"),
      std::string::npos)
      << progress;
  EXPECT_NE(progress.find("message: Sorgu sonucunda dönen kayıt yok.Rapor yaratılamadı!"),
            std::string::npos);
  // The two kinds of loss are counted apart: 9999 as without a report, abc as failed. Both lead to
  // the same exit code, 3.
  EXPECT_NE(progress.find("made 2 of 4 reports (4 run: 1 without a report, 1 failed"),
            std::string::npos)
      << progress;
  // A progress line has its [3/4] before the member, so a line starting with two blanks can only
  // be the list of unmade reports that comes with the summary.
  EXPECT_NE(progress.find("\n  member 9999, item 1: no report\n"), std::string::npos) << progress;
}

// Every way a report is not made, or its file not written, is a non-zero
// exit with a reason, from both commands; nothing is left at the target.
TEST_F(ReportCommandTest, AReportNotMadeOrNotWrittenIsTheExitCode) {
  // Only the report command is told which library to load; the render cases below run without this
  // option.
  const std::string library = std::string(" --library '") + KAVRELIN_LIBRARY + "'";
  const std::string out = store_.Folder() + "/sheet.txt";
  const std::string nowhere = store_.Folder() + "/no-such-folder/sheet.txt";
  const std::string nowhere_png = store_.Folder() + "/no-such-folder/sheet.png";
  // The reason expected after the file's name. It names the folder, not just the file, so the user
  // sees which part of the path is wrong.
  const std::string missing_folder =
      ": the folder " + store_.Folder() + "/no-such-folder does not exist";
  // One command line, its exit code and a piece of its standard error. A command whose outcome and
  // logged reason are both wanted stands in the list twice, once for each text.
  struct Case {
    std::string arguments;
    int code;
    std::string message;
  };
  // The codes: 2 for an answers file that cannot be read, 3 for a report not produced, 4 for an
  // output not written. Where 3 and 4 meet in one run, 4 is expected. With two items the file name
  // gets a number, so that case matches the message only as far as "sheet".
  const std::vector<Case> cases = {
      {"report --member 9999 --sql 1 --item 1 --out '" + out + "'" + library, 3,
       "member 9999, item 1: no report was produced"},
      {"report --member 1003 --sql 77 --item 1 --out '" + out + "'" + library, 3,
       "Kavrelin: member 1003, sql 77, item 1: report run"},
      {"report --member 1003 --sql 77 --item 1 --out '" + out + "'" + library, 3,
       "rb_sql has no stored query 77"},
      {"report --member 1003 --sql 1 --item 77 --out '" + out + "'" + library, 3,
       "no report was produced"},
      {"report --member 1003 --sql 1 --item 77 --out '" + out + "'" + library, 3,
       "rb_item has no item 77"},
      {"report --member 1003 --sql 1 --item 1 --answers '" + answers_ + "' --out '" + nowhere +
           "'" + library,
       4, "Cannot write the file " + nowhere + missing_folder},
      {"render --member 1003 --sql 1 --item 77 --out '" + out + "'", 3,
       "member 1003, item 77: no report"},
      {"render --member 1003 --sql 1 --item 77 --out '" + out + "'", 3, "rb_item has no item 77"},
      {"render --member 1003 --sql 1 --item 1 --answers '" + answers_ + "' --out '" + nowhere + "'",
       4, "failed: Cannot write the file " + nowhere + missing_folder},
      {"render --member 1003 --sql 1 --item 1 --answers '" + answers_ + "' --out '" + nowhere_png +
           "'",
       4, "failed: Cannot write the file " + nowhere_png + missing_folder},
      // A run that fails one report and cannot write another ends with the
      // highest code that applies.
      {"report --member 1003 --sql 1 --item 77 --item 1 --answers '" + answers_ + "' --out '" +
           nowhere + "'" + library,
       4, "Cannot write the file " + store_.Folder() + "/no-such-folder/sheet"},
      {"render --member 9999 --member 1003 --sql 1 --item 1 --answers '" + answers_ + "' --out '" +
           nowhere + "'",
       4, "member 9999, item 1: no report"},
      {"report --member 1003 --sql 1 --item 1 --answers /nonexistent.json" + library, 2,
       "cannot read /nonexistent.json: No such file or directory"},
  };
  for (const Case& use : cases) {
    EXPECT_EQ(Run(use.arguments), use.code) << use.arguments << "\n" << Stderr();
    EXPECT_NE(Stderr().find(use.message), std::string::npos) << use.arguments << "\n" << Stderr();
    // All cases share this target, so a file left by one would also fail those after it. It must
    // stay absent even where the command got as far as running a query.
    EXPECT_FALSE(std::filesystem::exists(out)) << use.arguments;
    // The command must report the missing folder and not create it; if it did, the later cases
    // that expect code 4 would find a folder to write to.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(nowhere).parent_path()));
  }
}

// A stored query that would run for ever is stopped at the settings' time
// limit and ends the run on its error path, the reason in the log.
TEST_F(ReportCommandTest, AQueryStoppedAtTheTimeLimitEndsTheRunWithTheReasonLogged) {
  // The recursive part has no end condition, so count(*) never comes to a result and only the time
  // limit can end the query. It still takes :KURUMNO, as the library supplies that variable for
  // the member.
  store_.Execute("rapor",
                 "INSERT INTO rb_sql (SQLID, SQLADI, SQL) VALUES (9, 'sonsuz', 'select k.* from "
                 "adr.kurum k where k.kurumno = :KURUMNO and (with recursive r(n) as (select 1 "
                 "union all select n + 1 from r) select count(*) from r) > 0')");
  const std::string out = store_.Folder() + "/sheet.txt";
  const std::string log = store_.Folder() + "/kavrelin.log";
  EXPECT_EQ(Run("report --member 1003 --sql 9 --item 1 --out '" + out + "' --library '" +
                    KAVRELIN_LIBRARY + "'",
                "KAVRELIN_QUERY_TIMEOUT=1 KAVRELIN_LOG_FILE='" + log + "' "),
            3)
      << Stderr();
  // The user gets the general message; the cause, with the limit and the setting's name, is in the
  // log file.
  EXPECT_NE(Stderr().find("Raporlama Fonksiyonunda Hata."), std::string::npos) << Stderr();
  const std::string logged = testing::ReadFileOrEmpty(log);
  EXPECT_NE(logged.find("member 1003, sql 9, item 1: report run"), std::string::npos) << logged;
  EXPECT_NE(logged.find("The query was stopped at its time limit of 1 s (QueryTimeout)"),
            std::string::npos)
      << logged;
  EXPECT_FALSE(std::filesystem::exists(out));
  // Query 1 and item 1 are the ordinary ones, so what stops this run is the value "soon". It ends
  // with 1, not the 3 of a report not produced: a bad limit is refused rather than replaced by the
  // default.
  EXPECT_EQ(Run("report --member 1003 --sql 1 --item 1 --out '" + out + "' --library '" +
                    KAVRELIN_LIBRARY + "'",
                "KAVRELIN_QUERY_TIMEOUT=soon "),
            1);
  EXPECT_NE(Stderr().find("setting KAVRELIN_QUERY_TIMEOUT must be a whole number of seconds"),
            std::string::npos)
      << Stderr();

  // The same limit set with kavrelin config, in the settings file.
  settings_ = store_.Folder() + "/settings";
  // A log of its own, so the reason found below cannot come from the first run, which was given
  // its limit by the environment.
  const std::string config_log = store_.Folder() + "/config.log";
  // From here no run gets the limit from the environment. config stores it in the file that
  // settings_ names, and the later runs read it back from there.
  ASSERT_EQ(Run("config --query-timeout 1 --log-file '" + config_log + "'"), 0) << Stderr();
  EXPECT_EQ(Run("report --member 1003 --sql 9 --item 1 --out '" + out + "' --library '" +
                KAVRELIN_LIBRARY + "'"),
            3)
      << Stderr();
  EXPECT_NE(testing::ReadFileOrEmpty(config_log)
                .find("The query was stopped at its time limit of 1 s (QueryTimeout)"),
            std::string::npos)
      << testing::ReadFileOrEmpty(config_log);

  // The template tools run the same stored query under the same limit, on
  // each of their ways to the store (a store folder, a data source, the
  // library's own logon), not the default's five minutes.
  const std::string sheet = store_.Folder() + "/sheet.json";
  // Exported while item 1 still has its ordinary query; the preview below needs a template file,
  // and this step must not meet the endless query.
  ASSERT_EQ(Run("template export '" + store_.Folder() + "' 1 '" + sheet + "'"), 0) << Stderr();
  // The template tools are given no --sql. Pointing the item at query 9 is what makes them run the
  // endless one.
  store_.Execute("rapor", "UPDATE rb_item SET SQLID = 9 WHERE ITEM_ID = 1");
  for (const std::string& tool :
       {"template check '" + store_.Folder() + "' 1 --member 1003",
        "template check --dsn " + store_.DataSourceName() + " 1 --member 1003",
        "template preview '" + sheet + "' --member 1003 --item 1 --out '" + out + "'"}) {
    // A steady clock, so a change of the system time cannot spoil the measurement. 20 seconds
    // leave a slow machine ample room over the limit of 1 and are still far below five minutes.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(Run(tool), 0) << tool;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << tool;
    // The tools may tell the reason on either stream, so both are searched as one text.
    EXPECT_NE((Stdout() + Stderr()).find("stopped at its time limit of 1 s (QueryTimeout)"),
              std::string::npos)
        << tool << ": " << Stdout() << Stderr();
  }
}

// Item 77 makes no preview, and the files are numbered by the previews made, not by the place of
// the item: items 1, 77, 1 give sheet-1 and sheet-2, the second from the third --item. The run
// still ends with 3 although two files were written. The answers file holds a single showing, and
// both files have the address chosen in it.
TEST_F(ReportCommandTest, SeveralItemsOfOneReportAreNumberedAndEachIsCounted) {
  const std::string out = store_.Folder() + "/sheet.txt";
  EXPECT_EQ(Run("report --member 1003 --sql 1 --item 1 --item 77 --item 1 --answers '" + answers_ +
                "' --out '" + out + "' --library '" + KAVRELIN_LIBRARY + "'"),
            3)
      << Stderr();
  EXPECT_NE(testing::ReadFileOrEmpty(store_.Folder() + "/sheet-1.txt").find("ADRES 70020"),
            std::string::npos);
  EXPECT_NE(testing::ReadFileOrEmpty(store_.Folder() + "/sheet-2.txt").find("ADRES 70020"),
            std::string::npos);
  EXPECT_NE(Stderr().find("item 77: no report was produced"), std::string::npos) << Stderr();
}

// The template tools on a store folder: the loader's place and reason for a
// broken template, a store check before import, atomic export, and scratch
// folders under TMPDIR that do not outlive the command.
TEST_F(ReportCommandTest, TemplateToolsSayWhereAndWhyAndLeaveNothingBehind) {
  const std::string folder = store_.Folder();
  const std::string tmp = folder + "/tmp";
  std::filesystem::create_directories(tmp);
  const std::string tool_tmp = "TMPDIR='" + tmp + "' ";
  // Every command of this test goes through here, so the check at the end that the scratch folder
  // is empty covers failed and successful ones alike.
  const auto run = [&](const std::string& arguments) { return Run(arguments, tool_tmp); };
  EXPECT_EQ(run("template export '" + folder + "' 1 '" + folder + "/none/t.json'"), 5);
  EXPECT_NE(Stderr().find("Cannot write the file " + folder + "/none/t.json"), std::string::npos)
      << Stderr();
  EXPECT_EQ(run("template export --dsn NoSuchSource 1 '" + folder + "/t.json'"), 5);
  // The text stops at the quote before the account, so the test does not depend on which account
  // is the default.
  EXPECT_NE(Stderr().find("logon to the data source 'NoSuchSource' as '"), std::string::npos)
      << Stderr();
  // The template as stored at the start; the exports after a refused import are compared with it.
  ASSERT_EQ(run("template export '" + folder + "' 1 '" + folder + "/t.json'"), 0) << Stderr();
  const std::string stored = testing::ReadFileOrEmpty(folder + "/t.json");
  EXPECT_NE(stored.find("KURUMUNVANI"), std::string::npos);

  // Well-formed JSON with one value the loader refuses, a font size of 0. The message must give
  // the path to it, down to the index of the component.
  WriteFile(folder + "/bad.json",
            "{\"kavrelin_template\": 1, \"name\": \"t\", \"detail\": {\"height_um\": 5000, "
            "\"components\": [{\"kind\": \"label\", \"text\": \"x\", \"font\": "
            "{\"size_pt\": 0}, \"width_um\": 1000, \"height_um\": 1000}]}}");
  EXPECT_EQ(run("template import '" + folder + "' 1 '" + folder + "/bad.json'"), 5);
  EXPECT_NE(Stderr().find("Invalid Template Format: template.detail.components[0].font.size_pt"),
            std::string::npos)
      << Stderr();
  // A check of the same file fails with the same place, without an import being tried.
  EXPECT_EQ(run("template check '" + folder + "' 1 '" + folder + "/bad.json'"), 5);
  EXPECT_NE(Stderr().find("font.size_pt"), std::string::npos) << Stderr();

  // This template loads, since its form is right; only a comparison with the store shows that
  // Pip_Yok does not exist there. That makes it the case for the check before import and for
  // --force.
  WriteFile(folder + "/unknown.json",
            "{\"kavrelin_template\": 1, \"name\": \"t\", \"title\": {\"height_um\": 5000, "
            "\"components\": [{\"kind\": \"field\", \"pipeline\": \"Pip_Yok\", \"field\": "
            "\"X\", \"width_um\": 1000, \"height_um\": 1000}]}}");
  EXPECT_EQ(run("template import '" + folder + "' 1 '" + folder + "/unknown.json'"), 5);
  EXPECT_NE(Stderr().find("no pipeline Pip_Yok is offered to templates"), std::string::npos)
      << Stderr();
  EXPECT_NE(Stderr().find("not imported (--force imports it anyway)"), std::string::npos);
  // Exit code 5 alone would not show that the store was left as it was; reading the template back
  // does.
  ASSERT_EQ(run("template export '" + folder + "' 1 '" + folder + "/t2.json'"), 0);
  EXPECT_EQ(testing::ReadFileOrEmpty(folder + "/t2.json"), stored);
  // With --force the same finding becomes a warning and the import goes through.
  EXPECT_EQ(run("template import --force '" + folder + "' 1 '" + folder + "/unknown.json'"), 0);
  EXPECT_NE(Stderr().find("warning:"), std::string::npos) << Stderr();
  ASSERT_EQ(run("template export '" + folder + "' 1 '" + folder + "/t3.json'"), 0);
  // What was imported comes back byte for byte, so neither import nor export reformats a template.
  EXPECT_EQ(testing::ReadFileOrEmpty(folder + "/t3.json"),
            testing::ReadFileOrEmpty(folder + "/unknown.json"));

  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// The store's TEMPLATE column is text: a binary template, whose length field
// holds zero bytes, was cut at the first of them and said "imported". It is
// refused on both ways to the store, and the stored template stays.
TEST_F(ReportCommandTest, ABinaryTemplateIsRefusedWhereTheColumnHoldsText) {
  const std::string folder = store_.Folder();
  ASSERT_EQ(Run("template export '" + folder + "' 1 '" + folder + "/t.json'"), 0) << Stderr();
  const std::string stored = testing::ReadFileOrEmpty(folder + "/t.json");
  // Made from the stored template itself, so its content is valid and the binary form is the only
  // ground for refusing it.
  WriteFile(folder + "/t.kvt", engine::SaveTemplateBinary(engine::LoadTemplate(stored)));
  const std::string refusal =
      "kavrelin template: a binary template cannot be stored whole in rb_item.TEMPLATE";
  for (const std::string& place : {"'" + folder + "'", "--dsn " + store_.DataSourceName()}) {
    EXPECT_EQ(Run("template import " + place + " 1 '" + folder + "/t.kvt'"), 5) << place;
    EXPECT_NE(Stderr().find(refusal), std::string::npos) << place << "\n" << Stderr();
    // Read back after each attempt, so a change made on one way to the store is not hidden by the
    // other.
    ASSERT_EQ(Run("template export '" + folder + "' 1 '" + folder + "/back.json'"), 0);
    EXPECT_EQ(testing::ReadFileOrEmpty(folder + "/back.json"), stored) << place;
  }
}

// A batch spread over shards and worker processes: every member's file
// exactly once, and a re-run renders only what is missing.
TEST_F(ReportCommandTest, ShardsTogetherRenderEveryMemberOnceAndAReRunResumes) {
  const std::string members = store_.Folder() + "/members.txt";
  // Five lines, four members: the second 1002 must not bring a second report. Dealt out in turn
  // over three shards, 1001 and 9999 fall to the first, 1002 to the second and 1003 to the third.
  WriteFile(members, "1001\n1002\n1003\n9999\n1002\n");
  const std::string out = store_.Folder() + "/batch.txt";
  const std::string batch =
      "render --members '" + members + "' --sql 1 --item 1 --out '" + out + "'";
  // A multiset, so a member that two shards render is there twice and fails the comparison; a
  // plain set would hide it. Within one shard a member is entered once, however many lines name
  // it.
  std::multiset<std::string> rendered;
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    // 9999, in shard 1, makes no report: that shard says so in its exit code.
    ASSERT_EQ(Run(batch + " --jobs 2 --shard " + shard), shard == std::string("1/3") ? 3 : 0)
        << Stderr();
    const std::string progress = Stderr();
    for (const char* member : {"1001", "1002", "1003", "9999"})
      if (progress.find("member " + std::string(member) + ", item 1") != std::string::npos)
        rendered.insert(member);
  }
  EXPECT_EQ(rendered, (std::multiset<std::string>{"1001", "1002", "1003", "9999"}));
  for (const char* member : {"1001", "1002", "1003"})
    EXPECT_TRUE(std::filesystem::exists(store_.Folder() + "/batch-" + member + "-1.txt")) << member;
  for (const auto& entry : std::filesystem::directory_iterator(store_.Folder()))
    EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();

  // 1002 is lost; shard 2/3 (1002 alone) and a whole run both render only it.
  std::filesystem::remove(store_.Folder() + "/batch-1002-1.txt");
  // 1001 and 1003 have their files and are skipped, which leaves two reports, 1002 and 9999. 9999
  // has no file to be recognised by, so each re-run tries it again and ends with 3.
  ASSERT_EQ(Run(batch + " --resume"), 3) << Stderr();
  const std::string progress = Stderr();
  EXPECT_NE(progress.find("[1/2] member 1002, item 1: report made"), std::string::npos) << progress;
  EXPECT_NE(progress.find("2 reports already written, skipped"), std::string::npos) << progress;
  EXPECT_NE(progress.find("member 9999"), std::string::npos) << progress;  // it writes nothing
  EXPECT_EQ(progress.find("member 1001"), std::string::npos) << progress;
  EXPECT_TRUE(std::filesystem::exists(store_.Folder() + "/batch-1002-1.txt"));
}

// The job-array script as Slurm runs it: each task with its own
// SLURM_ARRAY_TASK_ID, the count and the CPUs in the environment.
TEST_F(ReportCommandTest, TheSlurmArrayScriptRendersTheBatchInShards) {
  const std::string members = store_.Folder() + "/members.txt";
  WriteFile(members, "1001\n1002\n1003\n");
  const std::string out = store_.Folder() + "/array.txt";
  // The tasks run one after the other, each a shard of its own: with ids from 1 and a count of 2,
  // the three members are spread over both.
  for (const char* task : {"1", "2"}) {
    // The command does not go through Run, so it repeats what Run would arrange: no settings file,
    // and standard error in the file that Stderr reads.
    const std::string command =
        std::string("SLURM_ARRAY_TASK_ID=") + task +
        " SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_COUNT=2 SLURM_CPUS_PER_TASK=2"
        " MEMBERS='" +
        members + "' SQL=1 ITEMS='1' OUT='" + out + "' KAVRELIN='" + KAVRELIN_TOOL +
        "' KAVRELIN_SETTINGS=/nonexistent ASAN_OPTIONS=detect_leaks=0 bash '" +
        KAVRELIN_SOURCE_DIR + "/docs/render-array.sbatch' 2>'" + store_.Folder() + "/stderr'";
    ASSERT_EQ(testing::RunShell(command), 0) << Stderr();
  }
  for (const char* member : {"1001", "1002", "1003"})
    EXPECT_NE(
        testing::ReadFileOrEmpty(store_.Folder() + "/array-" + member + "-1.txt").find("ADRES"),
        std::string::npos)
        << member;
}

// Both reports are tried although neither can be written. They count as not written and not as
// failed, which gives the batch code 4 rather than 3.
TEST_F(ReportCommandTest, AReportThatCannotBeWrittenFailsTheBatchAndTheOthersGoOn) {
  const std::string out = store_.Folder() + "/missing/batch.txt";
  EXPECT_EQ(Run("render --member 1001 --member 1002 --sql 1 --item 1 --jobs 2 --out '" + out + "'"),
            tools::kOutputNotWritten);
  const std::string progress = Stderr();
  EXPECT_NE(progress.find("member 1001, item 1: failed: Cannot write the file " + store_.Folder() +
                          "/missing/batch-1001-1.txt"),
            std::string::npos)
      << progress;
  EXPECT_NE(
      progress.find("made 0 of 2 reports (2 run: 0 without a report, 0 failed, 2 not written"),
      std::string::npos)
      << progress;
}

// Five distinct members go over 1 to 7 shards. With 7 there are more shards than members, so some
// are empty and the rest must still hold all five.
TEST(RenderBatchTest, ShardSharesHoldEveryMemberOnce) {
  const std::vector<std::string> members = {"5", "1", "5", "3", "2", "8", "1"};
  const std::vector<std::string> distinct = {"5", "1", "3", "2", "8"};
  for (int count : {1, 2, 3, 5, 7}) {
    std::vector<std::string> joined;
    for (int index = 1; index <= count; ++index) {
      const std::vector<std::string> share = tools::ShardMembers(members, {index, count});
      // Shards run as separate processes that do not talk to each other, so the same list must
      // always be cut the same way; otherwise a member could be rendered twice or not at all.
      EXPECT_EQ(share, tools::ShardMembers(members, {index, count}));  // the same every run
      joined.insert(joined.end(), share.begin(), share.end());
    }
    // Joined shard by shard, the members are not in list order, so both sides are sorted. Sorting
    // keeps duplicates, so a member held by two shards still shows.
    std::sort(joined.begin(), joined.end());
    std::vector<std::string> expected = distinct;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(joined, expected) << count << " shards";
  }
  // An index of 0 or above the count, no slash, letters, a count of 0, a negative index and a
  // third part.
  for (const char* wrong : {"0/2", "3/2", "1", "a/b", "1/0", "-1/2", "1/2/3"})
    EXPECT_THROW(tools::ParseShard(wrong), tools::UsageError) << wrong;
  EXPECT_EQ(tools::ParseShard("2/16").index, 2);
}

// What a worker started afresh is given (Windows), and what the parent
// reads back from its workers, on every platform.
TEST(RenderBatchTest, APlanReadsBackAsItWasAndADamagedOneIsRefused) {
  // Chosen to strain the encoding: paths with colons and digits that look like its own length
  // marks, an empty member, a negative item, the largest 32-bit number, and one empty path, which
  // must not read back as no paths.
  const std::vector<tools::BatchReport> reports = {
      {"1001", 1, {"C:\\out dir\\a-1001-1.pdf", "b:12:c.txt"}},
      {"", -7, {}},
      {"9:9", 2147483647, {""}},
  };
  const std::string bytes = tools::EncodeBatchPlan(reports);
  const std::vector<tools::BatchReport> back = tools::DecodeBatchPlan(bytes);
  ASSERT_EQ(back.size(), reports.size());
  for (std::size_t index = 0; index < reports.size(); ++index) {
    EXPECT_EQ(back[index].member, reports[index].member);
    EXPECT_EQ(back[index].item_id, reports[index].item_id);
    EXPECT_EQ(back[index].out_paths, reports[index].out_paths);
  }
  // In turn: the last byte missing, a plan that ends after the member, a length that is no number,
  // and fields 1001, 1 and 99 with nothing after them. Each must throw rather than give a shorter
  // plan.
  for (const std::string& damaged : {bytes.substr(0, bytes.size() - 1), std::string("4:1001"),
                                     std::string("x:1"), std::string("4:10011:12:99")})
    EXPECT_THROW(tools::DecodeBatchPlan(damaged), std::runtime_error) << damaged;
}

TEST(RenderBatchTest, WorkerLinesCountOnceHoweverThePipesCutThem) {
  // Worker lines name a report by its index here, from 0: "0 2 failed: a" is about member 1, with
  // 2 as its result.
  const std::vector<tools::BatchReport> reports = {{"1", 1, {}}, {"2", 1, {}}, {"3", 1, {}}};
  tools::BatchProgress progress(reports.size(), 0, false);
  tools::WorkerTally tally(reports, progress);
  // Two workers' pipes, read in turns, three bytes at a time. The second
  // sends a report again, one past the end, a bogus line and a bad result.
  const std::string first = "1 0 report made\nlogon-failed\n0 2 failed: a\n";
  const std::string second = "1 0 again\n7 0 x\nbogus\n0 9 x\n";
  // Each pipe keeps its unfinished line in its own buffer. With one for both, the pieces of two
  // workers would mix into one line.
  std::string first_buffer, second_buffer;
  // At three bytes a turn "1 0 again" is complete after four turns and "1 0 report made" after
  // six, so the order of arrival is not that of the texts; either way report 1 counts once. "0 9
  // x" also comes before "0 2 failed: a" and must not use up report 0.
  for (std::size_t at = 0; at < std::max(first.size(), second.size()); at += 3) {
    if (at < first.size()) tally.Feed(first_buffer, first.substr(at, 3));
    if (at < second.size()) tally.Feed(second_buffer, second.substr(at, 3));
  }
  EXPECT_EQ(progress.Done(), 2u);
  // Finish is given the number of workers. It gives the logon code only if all of them failed to
  // log on; the lost report shows in progress, not in this result.
  EXPECT_EQ(tally.Finish(2), tools::kSuccess);  // one of the two logged on
  EXPECT_EQ(progress.Done(), 3u);               // report 2 is lost
  // Report 0, which its worker called failed, and report 2, which no worker reported.
  EXPECT_EQ(progress.Failed(), 2u);
  EXPECT_EQ(progress.ExitCode(), tools::kReportNotProduced);
  tools::WorkerTally none(reports, progress);
  // The buffer can be used again because the first text ended in a newline and left nothing in it.
  // Two lines for two workers make the logon failure complete.
  none.Feed(first_buffer, "logon-failed\nlogon-failed\n");
  EXPECT_EQ(none.Finish(2), tools::kLogonFailed);
}

// Every mix of outcomes ends with the highest code that applies: an output
// not written (4) over a report not produced (3).
TEST(RenderBatchTest, TheExitCodeIsTheHighestThatApplies) {
  const tools::BatchReport report{"1", 1, {}};
  // Failed and NotWritten appear in both orders, so the code cannot simply be that of the last or
  // the first outcome.
  const struct {
    std::vector<tools::ReportResult> results;
    int code;
  } cases[] = {
      {{tools::ReportResult::Made, tools::ReportResult::Made}, tools::kSuccess},
      {{tools::ReportResult::Made, tools::ReportResult::NoReport}, tools::kReportNotProduced},
      {{tools::ReportResult::Failed, tools::ReportResult::Made}, tools::kReportNotProduced},
      {{tools::ReportResult::Failed, tools::ReportResult::NotWritten}, tools::kOutputNotWritten},
      {{tools::ReportResult::NotWritten, tools::ReportResult::Failed}, tools::kOutputNotWritten},
      {{tools::ReportResult::NoReport, tools::ReportResult::NotWritten}, tools::kOutputNotWritten},
  };
  for (const auto& entry : cases) {
    tools::BatchProgress progress(entry.results.size(), 0, false);
    for (const tools::ReportResult result : entry.results) progress.Report(report, {result, "x"});
    EXPECT_EQ(progress.ExitCode(), entry.code)
        << static_cast<int>(entry.results[0]) << " " << static_cast<int>(entry.results[1]);
  }
}

// Each list has one thing wrong: no member, no query, a query that is no number, an unknown file
// type, two members, an option without its value, and --jobs, which this form of the command does
// not take.
TEST(ReportOptionsTest, RefusesWhatCannotBeRun) {
  const std::vector<tools::Arguments> wrong = {
      {"--sql", "1", "--item", "1"},
      {"--member", "1", "--item", "1"},
      {"--member", "1", "--sql", "x", "--item", "1"},
      {"--member", "1", "--sql", "1", "--item", "1", "--out", "a.doc"},
      {"--member", "1", "--member", "2", "--sql", "1", "--item", "1"},
      {"--member", "1", "--sql", "1", "--item"},
      {"--member", "1", "--sql", "1", "--item", "1", "--jobs", "2"},
  };
  for (const auto& arguments : wrong) {
    EXPECT_THROW(tools::ParseReportOptions(arguments, false), tools::UsageError)
        << arguments.size();
  }
  // With true, the form that takes --jobs, the option itself is accepted and the value 0 is what
  // is refused.
  EXPECT_THROW(tools::ParseReportOptions(
                   {"--member", "1", "--sql", "1", "--item", "1", "--jobs", "0"}, true),
               tools::UsageError);
}

// A single report keeps the name it was given. In a batch the two dots and the slash of "../x"
// each become an underscore, so text from a member list cannot lead to another folder.
TEST(ReportOptionsTest, BatchFileNamesKeepMemberNumbersInsideTheFolder) {
  EXPECT_EQ(tools::PreviewFileFor("out/a.pdf", false, "1001", 1), "out/a.pdf");
  EXPECT_EQ(tools::PreviewFileFor("out/a.pdf", true, "1001", 1), "out/a-1001-1.pdf");
  EXPECT_EQ(tools::PreviewFileFor("out/a.pdf", true, "../x", 2), "out/a-___x-2.pdf");
}

}  // namespace
}  // namespace kavrelin
