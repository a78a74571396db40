/*
 * Stands in for a person at the screen: forms are worked by scripts, while messages and previews
 * are recorded. Each form shown uses up the first waiting script that names it or names no form,
 * and a ScriptRun performs the actions in order through the controls' own key, click and selection
 * calls. An action that cannot be done throws std::runtime_error out of ShowModal. A form still
 * open when its actions run out is closed by its close box. An event handler may show another
 * form, so showings can nest and share the waiting scripts and the list of records.
 */
#include "platform/ui/toolkit_scripted.h"

#include <algorithm>
#include <stdexcept>

#include "platform/render/document_writer.h"
#include "platform/sys/utf8.h"

namespace kavrelin::ui {
namespace {

// The same code the terminal toolkit passes to KeyPress for Enter.
constexpr char32_t kEnter = 13;

// One showing in progress: the form, where the focus is, and the record.
class ScriptRun {
 public:
  // The starting focus goes through MoveFocus, so the first tab stop is also the first entry in
  // the focus trail.
  ScriptRun(Form& form, ShowingRecord& record) : form_(form), record_(record) {
    std::vector<Control*> stops = form_.TabStops();
    if (!stops.empty()) MoveFocus(stops.front());
  }

  // Does not look at form.Result itself; ShowModal checks it before each action.
  void Perform(const ScriptAction& action) {
    switch (action.kind) {
      case ActionKind::Focus:
        MoveFocus(&Find(action.target));
        break;
      case ActionKind::Type:
        Type(action);
        break;
      case ActionKind::Tab:
        Step(+1);
        break;
      case ActionKind::ShiftTab:
        Step(-1);
        break;
      case ActionKind::Enter:
        Enter();
        break;
      case ActionKind::Space:
        Space();
        break;
      case ActionKind::Click:
        ClickControl(Find(action.target));
        break;
      case ActionKind::Check:
      case ActionKind::Uncheck:
        SetCheck(action);
        break;
      case ActionKind::Select:
      case ActionKind::Deselect:
        SetSelection(action);
        break;
      case ActionKind::DoubleClick:
        DoubleClickItem(action);
        break;
      case ActionKind::CloseBox:
        form_.CloseBox();
        break;
    }
  }

 private:
  // By name first, then by caption (buttons are often named by what they say).
  Control& Find(const std::string& name_or_caption) {
    if (Control* control = form_.FindControl(name_or_caption)) return *control;
    for (const auto& control : form_.Controls()) {
      // An empty target must not match here, or it would pick the first control that has no
      // caption.
      if (control->Caption == name_or_caption && !name_or_caption.empty()) return *control;
    }
    throw std::runtime_error("script: form " + form_.Name() + " has no control '" +
                             name_or_caption + "'");
  }

  // With no name, takes the first list box in the order of the form's controls.
  ListBox& FindList(const std::string& name) {
    if (!name.empty()) {
      Control& control = Find(name);
      if (control.Kind() != ControlKind::ListBox)
        throw std::runtime_error("script: " + name + " is not a list box");
      return static_cast<ListBox&>(control);
    }
    for (const auto& control : form_.Controls()) {
      if (control->Kind() == ControlKind::ListBox) return static_cast<ListBox&>(*control);
    }
    throw std::runtime_error("script: form " + form_.Name() + " has no list box");
  }

  // Needs a non-null control. Each call adds to the trail, even when the control already has the
  // focus.
  void MoveFocus(Control* control) {
    if (!control->Visible || !control->Enabled) {
      throw std::runtime_error("script: " + control->Name() + " cannot take the focus");
    }
    focus_ = control;
    record_.focus_trail.push_back(control->Name());
  }

  // With no next stop the focus stays and the trail gets no entry.
  void Step(int direction) {
    if (Control* next = form_.NextTabStop(focus_, direction)) MoveFocus(next);
  }

  // An empty target types into the edit that has the focus. The text is decoded first, so a
  // character of several bytes is one key press.
  void Type(const ScriptAction& action) {
    if (!action.target.empty()) MoveFocus(&Find(action.target));
    if (focus_ == nullptr || focus_->Kind() != ControlKind::Edit) {
      throw std::runtime_error("script: typing needs the focus on an edit");
    }
    auto& edit = static_cast<Edit&>(*focus_);
    for (char32_t key : sys::DecodeUtf8(action.text)) {
      // A key's handler may end the form; the rest of the text is then dropped.
      if (form_.Result != ModalResult::None) return;
      RunEventHandler([&] { edit.KeyPress(key); });
    }
  }

  // Enter does nothing on a check box, as in the terminal toolkit.
  void Enter() {
    if (focus_ == nullptr) return;
    if (focus_->Kind() == ControlKind::Edit) {
      RunEventHandler([&] { static_cast<Edit*>(focus_)->KeyPress(kEnter); });
    } else if (focus_->Kind() == ControlKind::Button) {
      ClickControl(*focus_);
    } else if (focus_->Kind() == ControlKind::ListBox) {
      auto& list = static_cast<ListBox&>(*focus_);
      RunEventHandler([&] {
        if (list.OnDblClick) list.OnDblClick(list);
      });
    }
  }

  // Anything but a list is clicked, so this action throws when the focus is on an edit; a space in
  // an edit has to come from a Type action.
  void Space() {
    if (focus_ == nullptr) return;
    if (focus_->Kind() == ControlKind::ListBox) {
      auto& list = static_cast<ListBox&>(*focus_);
      int index = std::max(list.ItemIndex, 0);
      list.SetSelected(index, !list.IsSelected(index));
    } else {
      ClickControl(*focus_);
    }
  }

  void ClickControl(Control& control) {
    if (!control.Visible || !control.Enabled)
      throw std::runtime_error("script: " + control.Name() + " cannot be clicked");
    if (control.Kind() == ControlKind::Button) {
      RunEventHandler([&] { static_cast<Button&>(control).Click(); });
    } else if (control.Kind() == ControlKind::CheckBox) {
      RunEventHandler([&] { static_cast<CheckBox&>(control).Click(); });
    } else {
      throw std::runtime_error("script: " + control.Name() + " is not a button or check box");
    }
  }

  void SetCheck(const ScriptAction& action) {
    Control& control = Find(action.target);
    if (control.Kind() != ControlKind::CheckBox)
      throw std::runtime_error("script: " + action.target + " is not a check box");
    auto& box = static_cast<CheckBox&>(control);
    // Clicks only when the state differs, so checking a box that is already checked does not run
    // its click handler.
    if (box.Checked != (action.kind == ActionKind::Check)) ClickControl(box);
  }

  void SetSelection(const ScriptAction& action) {
    ListBox& list = FindList(action.target);
    // Items count from 0 and are checked one at a time: on a list of 3, selecting 1 and 3 selects
    // item 1 and then throws, leaving it selected.
    for (int item : action.items) {
      if (item < 0 || static_cast<std::size_t>(item) >= list.Items.size()) {
        throw std::runtime_error("script: " + list.Name() + " has no item " + std::to_string(item));
      }
      list.SetSelected(item, action.kind == ActionKind::Select);
    }
  }

  void DoubleClickItem(const ScriptAction& action) {
    ListBox& list = FindList(action.target);
    // The size is tested first, because front() must not be called on an empty list.
    if (action.items.size() != 1 || action.items.front() < 0 ||
        static_cast<std::size_t>(action.items.front()) >= list.Items.size()) {
      throw std::runtime_error("script: a double-click needs one item of " + list.Name());
    }
    RunEventHandler([&] { list.DoubleClick(action.items.front()); });
  }

  Form& form_;
  ShowingRecord& record_;
  Control* focus_ = nullptr;
};

// Pattern "out-%d.txt" and number 2 give "out-2.txt". Only the first marker is replaced; without
// one, every preview gets the same path.
std::string PreviewPath(const std::string& pattern, std::size_t number) {
  std::string path = pattern;
  auto marker = path.find("%d");
  if (marker != std::string::npos) path.replace(marker, 2, std::to_string(number));
  return path;
}

}  // namespace

ScriptedToolkit::ScriptedToolkit(Answers answers)
    : scripts_(std::move(answers.showings)), preview_path_(std::move(answers.preview_path)) {}

// Order matters: a script with an empty form name fits any form and is taken before a named one
// added after it.
void ScriptedToolkit::AddShowing(std::string form_name, std::vector<ScriptAction> actions) {
  scripts_.push_back({std::move(form_name), std::move(actions)});
}

ModalResult ScriptedToolkit::ShowModal(Form& form) {
  // This reference is used until the showing ends, so showings_ needs a container whose elements
  // stay in place when a nested showing adds its own.
  ShowingRecord& record = showings_.emplace_back();
  record.form = form.Name();
  record.caption = form.Caption;
  auto script = std::find_if(scripts_.begin(), scripts_.end(), [&](const ShowingScript& candidate) {
    return candidate.form.empty() || candidate.form == form.Name();
  });
  std::vector<ScriptAction> actions;
  if (script != scripts_.end()) {
    // Taken out of the list before it runs, so a nested showing of the same form gets the next
    // script, and its own erase cannot disturb this one.
    actions = std::move(script->actions);
    scripts_.erase(script);
  }
  // Runs before ScriptRun looks for the first tab stop, so what it changes on the form counts. If
  // it sets Result, no action is performed.
  if (OnShow) OnShow(form);
  ++open_showings_;
  // A destructor lowers the count, so it is right even when an action throws.
  struct Ended {
    ScriptedToolkit& toolkit;
    ~Ended() {
      // Records stay while any showing is open: nested showings refer to them.
      if (--toolkit.open_showings_ == 0 && !toolkit.keep_showings_) toolkit.showings_.clear();
    }
  } ended{*this};
  ScriptRun run(form, record);
  for (const ScriptAction& action : actions) {
    if (form.Result != ModalResult::None) break;
    run.Perform(action);
  }
  // Also the case when no script was found for the form.
  if (form.Result == ModalResult::None) {
    record.script_ran_out = true;
    form.CloseBox();
  }
  // Must be written before ended is destroyed, since that may clear the records.
  record.result = form.Result;
  return form.Result;
}

void ScriptedToolkit::ShowMessage(const std::string& text) { messages_.push_back(text); }

void ScriptedToolkit::ShowPreview(const render::Document& document, const PreviewOptions&) {
  // Counts from 1 and goes on when previews are not kept, so the numbers in file names do not
  // depend on keep_previews_.
  ++preview_count_;
  if (keep_previews_) previews_.push_back(document);
  if (OnPreview) OnPreview(document);
  if (!preview_path_.empty())
    render::WriteDocument(document, PreviewPath(preview_path_, preview_count_));
}

}  // namespace kavrelin::ui
