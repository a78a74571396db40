// ScriptedToolkit: shows forms by acting on their controls as a person
// would, from a script given per modal showing (type, Tab, Enter, click,
// check, select, double-click, close box). It records every message box
// text and every preview, so tests and headless runs can look at them.
// Scripts come from code or from an answers file (its format:
// docs/architecture.md, "Dialogs and previews").
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/toolkit.h"

namespace kavrelin::ui {

enum class ActionKind {
  Focus,        // target: control name; moves the focus there
  Type,         // text: typed into the focused edit, one key at a time
  Tab,          // next tab stop
  ShiftTab,     // previous tab stop
  Enter,        // key 13: to the focused edit's key press, or clicks a focused button
  Space,        // clicks the focused button or check box; toggles the focused list item
  Click,        // target: a button or check box, by name or caption
  Check,        // target: check box; checks it (no effect when checked)
  Uncheck,      // target: check box; unchecks it
  Select,       // target: list box (empty: the form's first); items: selected in addition
  Deselect,     // as Select, clearing the items
  DoubleClick,  // target: list box; items: the one item double-clicked
  CloseBox,     // the close box of the title bar
};

struct ScriptAction {
  ActionKind kind = ActionKind::CloseBox;
  std::string target;
  std::string text;
  std::vector<int> items;
};

// A script for one modal showing. An empty form name matches any form.
struct ShowingScript {
  std::string form;
  std::vector<ScriptAction> actions;
};

// What happened in one showing.
struct ShowingRecord {
  std::string form;
  std::string caption;
  ModalResult result = ModalResult::None;
  std::vector<std::string> focus_trail;  // control names, one per focus change
  bool script_ran_out = false;           // ended by the close box for want of actions
};

// An answers file: the scripts in order and, optionally, where previews go.
struct Answers {
  std::vector<ShowingScript> showings;
  // Each preview is written here; "%d" becomes the preview's number (from 1).
  // The extension picks the format (see render/document_writer.h).
  std::string preview_path;
};

// Parses the JSON text of an answers file. Throws std::runtime_error naming
// what is wrong.
Answers ParseAnswers(const std::string& json_text);
// Reads and parses an answers file; throws std::runtime_error.
Answers LoadAnswersFile(const std::string& path);

class ScriptedToolkit final : public Toolkit {
 public:
  ScriptedToolkit() = default;
  explicit ScriptedToolkit(Answers answers);

  // Adds the script of the next showing of form_name (empty: any form).
  void AddShowing(std::string form_name, std::vector<ScriptAction> actions);
  void SetPreviewPath(std::string pattern) { preview_path_ = std::move(pattern); }

  // Called when a showing starts, before its script runs, with the form as
  // the person sees it.
  std::function<void(Form&)> OnShow;

  const std::vector<std::string>& Messages() const { return messages_; }
  // Called with every preview as it is shown, before ShowPreview returns.
  std::function<void(const render::Document&)> OnPreview;
  // Whether Previews() keeps a copy of each preview (for tests that read
  // them). A program that shows reports without end turns it off and reads
  // them through OnPreview or the preview path instead.
  void KeepPreviews(bool keep) { keep_previews_ = keep; }
  // Whether Showings() keeps the record of each showing once it has ended.
  void KeepShowings(bool keep) { keep_showings_ = keep; }

  const std::vector<render::Document>& Previews() const { return previews_; }
  // Every preview shown, kept or not.
  std::size_t PreviewCount() const { return preview_count_; }
  const std::deque<ShowingRecord>& Showings() const { return showings_; }
  // Scripts not used yet.
  std::size_t PendingScripts() const { return scripts_.size(); }

  ModalResult ShowModal(Form& form) override;
  void ShowMessage(const std::string& text) override;
  void ShowPreview(const render::Document& document, const PreviewOptions& options) override;

 private:
  std::vector<ShowingScript> scripts_;
  std::string preview_path_;
  std::vector<std::string> messages_;
  std::vector<render::Document> previews_;
  bool keep_previews_ = true;
  bool keep_showings_ = true;
  int open_showings_ = 0;
  std::size_t preview_count_ = 0;
  std::deque<ShowingRecord> showings_;  // stable references for nested showings
};

// Shorthands for scripts in code.
namespace script {
ScriptAction Focus(std::string name);
ScriptAction Type(std::string text);
ScriptAction TypeInto(std::string name, std::string text);  // focus, then type
ScriptAction Tab();
ScriptAction ShiftTab();
ScriptAction Enter();
ScriptAction Space();
ScriptAction Click(std::string name_or_caption);
ScriptAction Check(std::string name);
ScriptAction Uncheck(std::string name);
ScriptAction Select(std::vector<int> items, std::string list = {});
ScriptAction Deselect(std::vector<int> items, std::string list = {});
ScriptAction DoubleClick(int item, std::string list = {});
ScriptAction CloseBox();
}  // namespace script

}  // namespace kavrelin::ui
