// The scripted toolkit on a small form of its own, and its answers files.
#include "platform/ui/toolkit_scripted.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kavrelin::ui {
namespace {

// Tab order runs Name, Hidden, Ok, Failing. With Hidden invisible, focus goes round the other
// three, and the focus trail expected below depends on that order.
class SmallForm : public Form {
 public:
  SmallForm() : Form("Small") {
    name = &Add<Edit>("Name");
    name->TabOrder = 0;
    hidden = &Add<Edit>("Hidden");
    hidden->TabOrder = 1;
    hidden->Visible = false;
    ok = &Add<Button>("Ok");
    ok->Caption = "Tamam";
    ok->TabOrder = 2;
    ok->Result = ModalResult::Ok;
    failing = &Add<Button>("Failing");
    failing->TabOrder = 3;
    // Has no Result of its own, so a click can only raise the error; the tests use it to see what
    // a showing does with an exception from a handler.
    failing->OnClick = [](Button&) { throw std::runtime_error("Could not open DataSet."); };
    name->OnKeyPress = [](Edit&, char32_t& key) {
      // The key arrives by reference, and setting it to 0 drops the character before it reaches
      // Text.
      if (key == U'x') key = 0;  // swallowed
    };
  }
  Edit* name;
  Edit* hidden;
  Button* ok;
  Button* failing;
};

class ScriptedToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<ScriptedToolkit>();
    // The pointer is taken before ownership moves to InstallToolkit; toolkit_ only observes, so it
    // must not be used after TearDown installs nullptr.
    toolkit_ = owned.get();
    InstallToolkit(std::move(owned));
  }
  void TearDown() override { InstallToolkit(nullptr); }
  ScriptedToolkit* toolkit_ = nullptr;
};

TEST_F(ScriptedToolkitTest, TypesThroughKeyPressAndTabsOverHiddenControls) {
  SmallForm form;
  // Typing: x is swallowed by OnKeyPress, b is typed and then erased by the backspace, which
  // leaves "aşc". Focus: Tab skips Hidden and lands on Ok, the first Shift-Tab returns to Name,
  // the second wraps round to Failing, and two Tabs lead through Name to Ok, where Enter presses
  // the button and ends the showing.
  toolkit_->AddShowing(
      "Small", {script::Type("aşxb\bc"), script::Tab(), script::ShiftTab(), script::ShiftTab(),
                script::Tab(), script::Tab(), script::Enter()});
  EXPECT_EQ(form.ShowModal(), ModalResult::Ok);
  EXPECT_EQ(form.name->Text, "aşc");
  EXPECT_EQ(toolkit_->Showings().back().focus_trail,
            (std::vector<std::string>{"Name", "Ok", "Name", "Failing", "Name", "Ok"}));
  EXPECT_FALSE(form.Visible);
}

TEST_F(ScriptedToolkitTest, HandlerErrorsAreShownAndTheFormStaysOpen) {
  SmallForm form;
  // An empty form name lets the script serve whichever form is shown next. The second click on
  // Failing only works if the form survived the first error, and Ok is found here by its caption.
  toolkit_->AddShowing(
      "", {script::Click("Failing"), script::Click("Failing"), script::Click("Tamam")});
  EXPECT_EQ(form.ShowModal(), ModalResult::Ok);
  EXPECT_EQ(toolkit_->Messages(),
            (std::vector<std::string>{"Could not open DataSet.", "Could not open DataSet."}));
}

TEST_F(ScriptedToolkitTest, RunningOutOfActionsIsTheCloseBox) {
  SmallForm form;
  EXPECT_EQ(form.ShowModal(), ModalResult::Cancel);
  EXPECT_TRUE(toolkit_->Showings().back().script_ran_out);
  toolkit_->AddShowing("Other", {script::Click("Tamam")});
  EXPECT_EQ(form.ShowModal(), ModalResult::Cancel) << "a script for another form is kept for it";
  EXPECT_EQ(toolkit_->PendingScripts(), 1u);
}

// A mistake in the script itself leaves ShowModal as an exception, unlike an error from a handler,
// which becomes a message. An unknown name and a control that is there but hidden both count as
// mistakes.
TEST_F(ScriptedToolkitTest, ScriptErrorsNameTheControl) {
  SmallForm form;
  toolkit_->AddShowing("", {script::Click("Nope")});
  EXPECT_THROW(form.ShowModal(), std::runtime_error);
  toolkit_->AddShowing("", {script::Focus("Hidden")});
  EXPECT_THROW(form.ShowModal(), std::runtime_error);
}

TEST_F(ScriptedToolkitTest, RecordsPreviewsAndWritesEachToAFile) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "kavrelin-ui-previews";
  // Files left by an earlier run would satisfy the checks on preview-1 and preview-2, so the
  // folder starts out empty.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  toolkit_->SetPreviewPath((folder / "preview-%d.txt").string());
  render::Document document;
  document.title = "Rapor";
  render::TextRun run;
  run.text = "Kurum: Örnek";
  document.pages.emplace_back().texts.push_back(run);
  ShowMessage("önce");
  CurrentToolkit().ShowPreview(document, PreviewOptions{});
  // The same document is changed between the two previews; the first record must still hold the
  // old text, which proves that the toolkit keeps a copy.
  document.pages[0].texts[0].text = "İkinci";
  CurrentToolkit().ShowPreview(document, PreviewOptions{});
  ASSERT_EQ(toolkit_->Previews().size(), 2u);
  EXPECT_EQ(toolkit_->Previews()[0].pages[0].PlainText(), "Kurum: Örnek\n");
  EXPECT_EQ(toolkit_->Messages(), std::vector<std::string>{"önce"});
  std::stringstream text;
  {
    // The inner scope closes the stream before the folder is removed, since some platforms refuse
    // to delete an open file.
    std::ifstream second(folder / "preview-2.txt");
    text << second.rdbuf();
  }
  EXPECT_NE(text.str().find("İkinci"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder / "preview-1.txt"));
  std::filesystem::remove_all(folder);
}

TEST(AnswersTest, ParsesEveryActionOfTheFormat) {
  Answers answers = ParseAnswers(R"({
    "preview": "out/preview-%d.pdf",
    "showings": [
      {"form": "Form1", "actions": [
        {"type": "Ankara", "into": "Edit1"}, {"key": "Tab"}, {"key": "Shift-Tab"}, {"key": "Enter"},
        {"key": "Space"}, {"key": "Esc"}, {"focus": "Edit3"}, {"click": "Tamam"}]},
      {"actions": [{"check": "chk_all"}, {"uncheck": "chk_all"}, {"select": [0, 2], "list": "lst_adres"},
        {"deselect": 1}, {"double_click": 1}, {"close": true}]}
    ]})");
  EXPECT_EQ(answers.preview_path, "out/preview-%d.pdf");
  ASSERT_EQ(answers.showings.size(), 2u);
  EXPECT_EQ(answers.showings[0].form, "Form1");
  std::vector<ActionKind> kinds;
  // Both showings are flattened into one list in file order. "Esc" and "close" both come out as
  // CloseBox, which is why it appears twice.
  for (const auto& showing : answers.showings) {
    for (const auto& action : showing.actions) kinds.push_back(action.kind);
  }
  EXPECT_EQ(kinds,
            (std::vector<ActionKind>{ActionKind::Type, ActionKind::Tab, ActionKind::ShiftTab,
                                     ActionKind::Enter, ActionKind::Space, ActionKind::CloseBox,
                                     ActionKind::Focus, ActionKind::Click, ActionKind::Check,
                                     ActionKind::Uncheck, ActionKind::Select, ActionKind::Deselect,
                                     ActionKind::DoubleClick, ActionKind::CloseBox}));
  // "into" and "list" both end up in target, whichever kind of action they belong to.
  EXPECT_EQ(answers.showings[0].actions[0].target, "Edit1");
  EXPECT_EQ(answers.showings[1].actions[2].items, (std::vector<int>{0, 2}));
  EXPECT_EQ(answers.showings[1].actions[2].target, "lst_adres");
}

TEST(AnswersTest, RejectsWhatItCannotUnderstand) {
  for (const char* text :
       {"", "[1]", R"({"showings": 3})", R"({"showings": [{"actions": [{"jump": 1}]}]})",
        R"({"showings": [{"actions": [{"key": "F5"}]}]})",
        R"({"showings": [{"actions": [{"select": ["a"]}]}]})", R"({"showings": [{"form": 1}]})"}) {
    EXPECT_THROW(ParseAnswers(text), std::runtime_error) << text;
  }
  // A number too large for JSON's doubles: the parser's words, not the
  // JSON library's out_of_range.
  try {
    // The value is beyond the largest double, about 1.8e308. Only a std::runtime_error is caught
    // here, so another exception type would fail the test, and rfind from position 0 compares just
    // the start of the message.
    ParseAnswers("29e598");
    ADD_FAILURE();
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()).rfind("answers: not valid JSON: number overflow", 0), 0u)
        << error.what();
  }
  EXPECT_THROW(LoadAnswersFile("/nonexistent/answers.json"), std::runtime_error);
}

}  // namespace
}  // namespace kavrelin::ui
