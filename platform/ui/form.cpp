/*
 * Carries out what a person's input does to a form and its controls, whichever toolkit shows them.
 * ShowModal hands the form to the toolkit, which turns input into Click, KeyPress or DoubleClick
 * and can move the focus with NextTabStop. Handlers run inside those calls and may change controls
 * or set the form's Result.
 */
#include "platform/ui/form.h"

#include <algorithm>
#include <exception>

#include "platform/sys/user_wait.h"
#include "platform/sys/utf8.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/toolkit.h"

namespace kavrelin::ui {

void Button::Click() {
  // The handler runs first, so the button's own Result overrides what the handler set on the form.
  // When the handler throws, the button's Result is not applied.
  if (OnClick) OnClick(*this);
  if (Result != ModalResult::None && Owner != nullptr) Owner->Result = Result;
}

namespace {

constexpr char32_t kBackspace = 8;
constexpr char32_t kFirstPrintable = 32;

}  // namespace

void Edit::KeyPress(char32_t key) {
  if (OnKeyPress) OnKeyPress(*this, key);
  const bool backspace = key == kBackspace;
  // The handler may have changed key. A 0 stops here, and so does Enter (13), which handlers see
  // but the text never takes.
  if (!backspace && (key < kFirstPrintable || key == 127)) return;
  // Backspace is let through so that a full edit can still be shortened.
  if (!backspace && MaxLength > 0 &&
      sys::CharacterCount(Text) >= static_cast<std::size_t>(MaxLength))
    return;
  LineEdit line(Text, SelStart < 0 ? std::string::npos : static_cast<std::size_t>(SelStart));
  const bool at_end = SelStart < 0 || line.Caret() == line.Length();
  if (backspace) {
    line.Apply(LineEdit::Key::Backspace);
  } else {
    line.Type(key);
  }
  // In "abc" with SelStart 1, typing x gives "axbc" and SelStart 2.
  Text = line.Text();
  // A caret at the end stays "the end", so later texts set by handlers
  // still get typing appended.
  SelStart = at_end ? -1 : static_cast<int>(line.Caret());
}

void CheckBox::Click() {
  Checked = !Checked;
  if (OnClick) OnClick(*this);
}

bool ListBox::IsSelected(int index) const {
  auto position = static_cast<size_t>(index);
  return index >= 0 && position < Selected.size() && Selected[position];
}

void ListBox::SetSelected(int index, bool selected) {
  // Items can be changed directly, so the flags are brought to its size before the index is
  // checked.
  Selected.resize(Items.size(), false);
  auto position = static_cast<size_t>(index);
  if (index < 0 || position >= Selected.size()) return;
  if (!MultiSelect && selected) Selected.assign(Selected.size(), false);
  Selected[position] = selected;
  ItemIndex = index;
}

void ListBox::DoubleClick(int index) {
  Selected.assign(Items.size(), false);
  SetSelected(index, true);
  if (OnDblClick) OnDblClick(*this);
}

Control* Form::FindControl(const std::string& name) const {
  for (const auto& control : controls_) {
    if (control->Name() == name) return control.get();
  }
  return nullptr;
}

std::vector<Control*> Form::TabStops() const {
  std::vector<Control*> stops;
  for (const auto& control : controls_) {
    if (control->TabOrder >= 0 && control->Visible && control->Enabled)
      stops.push_back(control.get());
  }
  // The sort is stable, so controls with equal TabOrder keep the order in which they were added.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Control* a, const Control* b) { return a->TabOrder < b->TabOrder; });
  return stops;
}

Control* Form::NextTabStop(const Control* from, int direction) const {
  const std::vector<Control*> stops = TabStops();
  if (stops.empty()) return nullptr;
  const auto found = std::find(stops.begin(), stops.end(), from);
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  // With three stops, +1 from the last gives 3 % 3 = 0, and -1 from the first gives -1 + 3 = 2.
  // When from is not a stop, the start is -1 or 0, which leads to the first or the last.
  std::ptrdiff_t position = found == stops.end() ? (direction > 0 ? -1 : 0) : found - stops.begin();
  position = ((position + direction) % count + count) % count;
  return stops[static_cast<std::size_t>(position)];
}

bool RunEventHandler(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    ShowMessage(error.what());
  } catch (...) {
    ShowMessage("Unknown error");
  }
  return false;
}

ModalResult Form::ShowModal() {
  Result = ModalResult::None;
  Visible = true;
  const sys::UserWaitScope waiting;
  ModalResult result = CurrentToolkit().ShowModal(*this);
  Visible = false;
  return result;
}

}  // namespace kavrelin::ui
