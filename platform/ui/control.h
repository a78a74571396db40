// The class-library stand-ins: controls that forms are made of. A control is
// a plain object (caption, text, geometry, tab order, events); a toolkit
// shows the form and turns a person's input into the same events.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kavrelin::ui {

enum class ModalResult { None = 0, Ok = 1, Cancel = 2 };

struct FontSpec {
  std::string name = "Tahoma";
  int height_px = 15;  // character height at 120 pixels per inch
  int charset = 1;     // Win32 character set: 1 default, 162 Turkish
};

// A control's place on its form, in pixels at 120 per inch.
struct Bounds {
  int left, top, width, height;
};

enum class ControlKind { Label, Edit, Button, CheckBox, ListBox };

class Form;

class Control {
 public:
  Control(ControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }

  std::string Caption;  // labels, buttons, check boxes
  bool Visible = true;
  bool Enabled = true;
  int Left = 0, Top = 0, Width = 0, Height = 0;  // pixels at 120 per inch
  int TabOrder = -1;                             // -1: not a tab stop
  int ControlId = 0;                             // the Win32 control ID

  // Sets the geometry, the tab order (-1: no tab stop) and the Win32 ID.
  void Place(Bounds bounds, int tab_order, int control_id) {
    Left = bounds.left;
    Top = bounds.top;
    Width = bounds.width;
    Height = bounds.height;
    TabOrder = tab_order;
    ControlId = control_id;
  }
  Form* Owner = nullptr;

 private:
  ControlKind kind_;
  std::string name_;
};

class Label : public Control {
 public:
  explicit Label(std::string name) : Control(ControlKind::Label, std::move(name)) {}
  bool AutoSize = true;  // grows to its caption; Width is the least width
};

class Edit : public Control {
 public:
  explicit Edit(std::string name) : Control(ControlKind::Edit, std::move(name)) {}
  std::string Text;   // UTF-8
  int MaxLength = 0;  // characters; 0: no limit
  bool PasswordMask = false;
  // The caret, in characters from the start; -1 or past the end is the end.
  int SelStart = -1;
  // Called for each character typed, before it is inserted; 13 is Enter.
  // Setting the key to 0 swallows it.
  std::function<void(Edit&, char32_t& key)> OnKeyPress;
  // What typing one character does: OnKeyPress, then the character (if
  // still printable) goes in at the caret. Backspace (8) removes the
  // character before the caret.
  void KeyPress(char32_t key);
};

class Button : public Control {
 public:
  explicit Button(std::string name) : Control(ControlKind::Button, std::move(name)) {}
  ModalResult Result = ModalResult::None;  // set on the form when clicked
  std::function<void(Button&)> OnClick;
  void Click();  // what a person's click does: OnClick, then Result
};

class CheckBox : public Control {
 public:
  explicit CheckBox(std::string name) : Control(ControlKind::CheckBox, std::move(name)) {}
  bool Checked = false;
  std::function<void(CheckBox&)> OnClick;
  void Click();  // toggles Checked, then OnClick
};

class ListBox : public Control {
 public:
  explicit ListBox(std::string name) : Control(ControlKind::ListBox, std::move(name)) {}
  std::vector<std::string> Items;
  std::vector<bool> Selected;  // kept the size of Items by the toolkits
  int Columns = 1;
  int ItemHeight = 16;
  bool MultiSelect = false;
  bool AlignBottom = false;
  int ItemIndex = -1;  // the item with the focus rectangle
  std::function<void(ListBox&)> OnDblClick;

  void Clear() {
    Items.clear();
    Selected.clear();
    ItemIndex = -1;
  }
  void Add(std::string item) {
    Items.push_back(std::move(item));
    Selected.push_back(false);
  }
  bool IsSelected(int index) const;
  void SetSelected(int index, bool selected);
  // A plain click on an item, then the double-click event: the item alone
  // is selected, as a list with extended selection does it.
  void DoubleClick(int index);
};

}  // namespace kavrelin::ui
