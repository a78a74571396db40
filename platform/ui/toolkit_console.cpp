// The terminal toolkit: forms and message boxes drawn full screen with
// wide-character ncurses, and the preview (preview_console.cpp). Tab and
// Shift-Tab follow the tab order, edits take the line-editing keys, Enter in
// an edit goes to its key-press event, Esc is the close box, Space toggles a
// check box or list item; docs/architecture.md lists the keys.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/diagnostic_log.h"
#include "platform/sys/utf8.h"
#include "platform/ui/console_screen.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/preview_console.h"
#include "platform/ui/toolkit.h"

namespace kavrelin::ui {
namespace {

using console::DrawBox;
using console::Fill;
using console::IsEnter;
using console::Key;
using console::Put;
using console::ReadKey;
using console::ScreenSession;

// These codes are compared with key.code, and only where key.status is OK.
constexpr wint_t kTab = 9, kSpace = 32;
// Edit::KeyPress is always given these two codes for Backspace and Enter, whichever code the
// terminal sent for the key.
constexpr char32_t kBackspaceKey = 8, kReturnKey = 13;

// One showing of a form. The focus and the lists' scroll positions live here, not in the form, so
// they end with the showing. The form is held by reference and must outlive this object.
class FormScreen {
 public:
  explicit FormScreen(Form& form) : form_(form) {}

  // Draws the whole form before each key, so whatever an event handler changed shows on the next
  // pass. Result is not reset here: a form that arrives with one set returns it at once, undrawn.
  // With no tab stops the focus is null, and Handle then acts only on Esc and Tab.
  ModalResult Run() {
    std::vector<Control*> stops = form_.TabStops();
    focus_ = stops.empty() ? nullptr : stops.front();
    while (form_.Result == ModalResult::None) {
      Draw();
      Key key = ReadKey();
      if (key.status != ERR) Handle(key);
    }
    return form_.Result;
  }

 private:
  // The size serves as a divisor in Row, Column and Columns, so it falls back to the client size
  // and is at least 1.
  int DesignWidth() const { return form_.Width > 0 ? form_.Width : std::max(form_.ClientWidth, 1); }
  int DesignHeight() const {
    return form_.Height > 0 ? form_.Height : std::max(form_.ClientHeight, 1);
  }
  // Scales form units to the rows inside the border. With 24 lines and a design height of 440, y =
  // 220 gives 1 + 220 * 22 / 440 = row 12. The division rounds down, so controls that lie close
  // together can land on the same row.
  int Row(int y) const { return 1 + y * (LINES - 2) / DesignHeight(); }
  int Column(int x) const { return 1 + x * (COLS - 2) / DesignWidth(); }
  // At least 4 cells, so a narrow control does not vanish: with 80 columns and a design width of
  // 780, a width of 30 scales to 3 and becomes 4.
  int Columns(int width) const { return std::max(4, width * (COLS - 2) / DesignWidth()); }

  void Draw() {
    erase();
    curs_set(0);
    DrawBox(0, 0, LINES, COLS, form_.Caption);
    // Labels go first, so where scaling makes a label overlap an input control, the control is
    // drawn over it.
    for (const auto& control : form_.Controls()) {
      if (control->Kind() == ControlKind::Label && control->Visible) DrawControl(*control);
    }
    for (const auto& control : form_.Controls()) {
      if (control->Kind() != ControlKind::Label && control->Visible) DrawControl(*control);
    }
    Put(LINES - 1, 2, " Tab/Shift-Tab: move  Enter: confirm  Space: toggle  Esc: close ", COLS - 4);
    PlaceCursor();
    refresh();
  }

  void DrawControl(const Control& control) {
    bool focused = &control == focus_;
    attr_t focus = focused ? A_REVERSE : A_NORMAL;
    int row = Row(control.Top);
    int column = Column(control.Left);
    switch (control.Kind()) {
      case ControlKind::Label:
        Put(row, column, control.Caption, COLS - 1 - column);
        break;
      case ControlKind::Edit: {
        const auto& edit = static_cast<const Edit&>(control);
        int width = Columns(control.Width);
        Fill(row, column, width, A_UNDERLINE | focus);
        // The mask has one asterisk for each character, not each byte, because Caret and
        // EditScroll count characters too.
        std::u32string text = sys::DecodeUtf8(
            edit.PasswordMask ? std::string(sys::CharacterCount(edit.Text), '*') : edit.Text);
        text.erase(0, std::min(text.size(), static_cast<std::size_t>(EditScroll(edit, width))));
        Put(row, column, sys::EncodeUtf8(text), width, A_UNDERLINE | focus);
        break;
      }
      case ControlKind::Button:
        Put(row, column, "< " + control.Caption + " >", COLS - 1 - column, focus | A_BOLD);
        break;
      case ControlKind::CheckBox:
        Put(row, column,
            std::string(static_cast<const CheckBox&>(control).Checked ? "[x] " : "[ ] ") +
                control.Caption,
            COLS - 1 - column, focus);
        break;
      case ControlKind::ListBox:
        DrawList(static_cast<const ListBox&>(control), focused);
        break;
    }
  }

  // The caret of an edit in characters, and the first character shown so
  // that the caret stays in a field of width cells.
  static int Caret(const Edit& edit) {
    // A negative SelStart means the end of the text. A position beyond the end, as when the text
    // has become shorter, is pulled back to it.
    const int length = static_cast<int>(sys::CharacterCount(edit.Text));
    return edit.SelStart < 0 ? length : std::min(edit.SelStart, length);
  }
  static int EditScroll(const Edit& edit, int width) {
    // Leaves one cell for the caret itself. In a field of 10 cells, caret 9 needs no scroll, while
    // caret 12 scrolls by 3 and stands in the last cell, 9.
    return std::max(0, Caret(edit) - width + 1);
  }

  // A list in the terminal keeps its items whole: it shows as many of its
  // columns as the longest item allows (at least one) and scrolls by
  // column to the item with the cursor.
  struct ListArea {
    // All in terminal cells, except columns, which is how many item columns are in view;
    // column_width includes the gap after an item.
    int top, left, rows, columns, column_width;
  };

  ListArea AreaOf(const ListBox& list) const {
    // A bottom-aligned list ignores its Left, Top and Width: it spans the screen inside the side
    // borders and ends just above the bottom one.
    int top = list.AlignBottom ? Row(DesignHeight() - list.Height) : Row(list.Top);
    int left = list.AlignBottom ? 1 : Column(list.Left);
    int width = list.AlignBottom ? COLS - 2 : Columns(list.Width);
    int rows = list.AlignBottom ? std::max(1, LINES - 1 - top)
                                : std::max(1, Row(list.Top + list.Height) - top);
    std::size_t longest = 0;
    for (const std::string& item : list.Items)
      longest = std::max(longest, sys::CharacterCount(item));
    const int item_cells = static_cast<int>(longest) + 2;  // the selection mark and a gap
    // A width of 78 and a longest item of 18 give 20 cells an item, so 3 columns fit, each 26
    // wide; if list.Columns is 2, there are 2 of 39. An item wider than the list still gets one
    // column.
    int columns = std::clamp(width / std::max(1, item_cells), 1, std::max(1, list.Columns));
    return {top, left, rows, columns, std::max(1, width / columns)};
  }

  // The first column of items in view, so that the cursor's item shows.
  int FirstColumn(const ListBox& list, const ListArea& area) {
    // Items run down each column before the next begins, so the item's index divided by the rows
    // is its column.
    const int cursor_column = std::max(list.ItemIndex, 0) / area.rows;
    int& first = list_scroll_[&list];
    if (cursor_column < first) first = cursor_column;
    // Scrolls just far enough. With 5 rows and 3 columns in view from column 0, item 17 is in
    // column 3, so first becomes 1.
    if (cursor_column >= first + area.columns) first = cursor_column - area.columns + 1;
    return first;
  }

  void DrawList(const ListBox& list, bool focused) {
    ListArea area = AreaOf(list);
    if (list.AlignBottom) mvhline(area.top - 1, 1, ACS_HLINE, COLS - 2);
    const int first = FirstColumn(list, area);
    for (std::size_t index = 0; index < list.Items.size(); ++index) {
      int position = static_cast<int>(index);
      int column = position / area.rows - first;
      if (column < 0) continue;
      // Later items are never further left, so the first one past the right edge ends the drawing.
      if (column >= area.columns) break;
      attr_t attributes = list.IsSelected(position) ? A_BOLD | A_STANDOUT : A_NORMAL;
      // An ItemIndex of -1 is shown as item 0, the same item that MoveInList and the Space key
      // start from.
      if (focused && position == std::max(list.ItemIndex, 0)) attributes |= A_UNDERLINE;
      std::string mark = list.IsSelected(position) ? "*" : " ";
      Put(area.top + position % area.rows, area.left + column * area.column_width,
          mark + list.Items[index], area.column_width - 1, attributes);
    }
  }

  void PlaceCursor() {
    // Without a focused edit the cursor stays hidden, as Draw left it. Draw calls this after its
    // last Put, since drawing text moves the cursor as well.
    if (focus_ == nullptr || focus_->Kind() != ControlKind::Edit) return;
    const auto& edit = static_cast<const Edit&>(*focus_);
    const int width = Columns(focus_->Width);
    curs_set(1);
    move(Row(focus_->Top), Column(focus_->Left) + Caret(edit) - EditScroll(edit, width));
  }

  void Step(int direction) {
    if (Control* next = form_.NextTabStop(focus_, direction)) focus_ = next;
  }

  // Stops at both ends instead of wrapping round. With ItemIndex at -1, Down goes to item 1,
  // because the underline already stands on item 0.
  void MoveInList(ListBox& list, int delta) {
    if (list.Items.empty()) return;
    list.ItemIndex =
        std::clamp(std::max(list.ItemIndex, 0) + delta, 0, static_cast<int>(list.Items.size()) - 1);
  }

  // Esc and Tab are taken before the focused control sees the key, so no control can hold them
  // back.
  void Handle(const Key& key) {
    if (console::IsEscape(key)) {
      form_.CloseBox();
      return;
    }
    // Status and code are tested together because a function key's code can equal that of an
    // ordinary character.
    if ((key.status == OK && key.code == kTab) ||
        (key.status == KEY_CODE_YES && key.code == KEY_BTAB)) {
      Step(key.code == kTab ? +1 : -1);
      return;
    }
    if (focus_ == nullptr) return;
    switch (focus_->Kind()) {
      case ControlKind::Edit:
        HandleEdit(static_cast<Edit&>(*focus_), key);
        break;
      case ControlKind::Button:
        if (IsEnter(key) || (key.status == OK && key.code == kSpace)) {
          RunEventHandler([this] { static_cast<Button*>(focus_)->Click(); });
        }
        break;
      case ControlKind::CheckBox:
        if (key.status == OK && key.code == kSpace)
          RunEventHandler([this] { static_cast<CheckBox*>(focus_)->Click(); });
        break;
      case ControlKind::ListBox:
        HandleList(static_cast<ListBox&>(*focus_), key);
        break;
      case ControlKind::Label:
        break;
    }
  }

  // Characters typed, Enter and Backspace are the edit's key presses, as a
  // keyboard's are; the caret keys, Delete and Ctrl-U (clear) edit the text
  // at the caret without a key-press event, as a Win32 edit's keys do.
  void HandleEdit(Edit& edit, const Key& key) {
    // Asked for before the test below, because Backspace is recognised only as an editing key and
    // yet has to go to KeyPress.
    std::optional<LineEdit::Key> editing = console::EditingKey(key);
    if (IsEnter(key) || console::IsCharacter(key) || editing == LineEdit::Key::Backspace) {
      const char32_t typed = IsEnter(key) ? kReturnKey
                             : editing == LineEdit::Key::Backspace
                                 ? kBackspaceKey
                                 : static_cast<char32_t>(key.code);
      RunEventHandler([&edit, typed] { edit.KeyPress(typed); });
      return;
    }
    if (!editing) return;
    // LineEdit works on its own text, so both text and caret are written back. A caret at the end
    // is stored as -1, which keeps it at the end if the text later grows.
    const std::size_t caret = static_cast<std::size_t>(Caret(edit));
    LineEdit line(edit.Text, caret);
    line.Apply(*editing);
    edit.Text = line.Text();
    edit.SelStart = line.Caret() == line.Length() ? -1 : static_cast<int>(line.Caret());
  }

  void HandleList(ListBox& list, const Key& key) {
    // Computed again for each key from the current screen size, so Left and Right move by the
    // number of rows now in a column: with 5 rows, Right goes from item 7 to item 12.
    ListArea area = AreaOf(list);
    if (key.status == KEY_CODE_YES) {
      if (key.code == KEY_DOWN) MoveInList(list, 1);
      if (key.code == KEY_UP) MoveInList(list, -1);
      if (key.code == KEY_RIGHT) MoveInList(list, area.rows);
      if (key.code == KEY_LEFT) MoveInList(list, -area.rows);
    }
    if (key.status == OK && key.code == kSpace && !list.Items.empty()) {
      int index = std::max(list.ItemIndex, 0);
      list.SetSelected(index, !list.IsSelected(index));
    }
    // Enter on the list is its double-click, with the selection as it stands.
    if (IsEnter(key))
      RunEventHandler([&list] {
        if (list.OnDblClick) list.OnDblClick(list);
      });
  }

  Form& form_;
  Control* focus_ = nullptr;
  // The first column in view for each list, kept between draws so that the view moves only when
  // the cursor leaves it. A list not seen before starts at 0.
  std::map<const ListBox*, int> list_scroll_;
};

// The box is as wide as the text plus 6, between 20 and the screen less 4: on 80 columns a
// 200-character text gets 76 and wraps at 72. The inner max keeps the upper bound from falling
// below 20, which std::clamp requires.
void ShowMessageBox(const std::string& text) {
  int width =
      std::clamp(static_cast<int>(sys::CharacterCount(text)) + 6, 20, std::max(20, COLS - 4));
  std::vector<std::string> lines = console::Wrap(text, static_cast<std::size_t>(width - 4));
  // Two border rows, a blank row and the row of the OK button.
  int height = static_cast<int>(lines.size()) + 4;
  int top = std::max(0, (LINES - height) / 2);
  int left = std::max(0, (COLS - width) / 2);
  curs_set(0);
  DrawBox(top, left, height, width, "");
  for (std::size_t index = 0; index < lines.size(); ++index) {
    Put(top + 1 + static_cast<int>(index), left + 2, lines[index], width - 4);
  }
  Put(top + height - 2, left + (width - 6) / 2, "[ OK ]", 6, A_REVERSE);
  refresh();
  // Any key closes the box; a read that fails does not.
  while (ReadKey().status == ERR) {
  }
}

class ConsoleToolkit final : public Toolkit {
 public:
  ModalResult ShowModal(Form& form) override {
    // Opened before the form is drawn and, being declared first, closed after FormScreen is gone.
    // A WindowError from it goes on to the caller, whereas ShowMessage catches it.
    ScreenSession screen;
    FormScreen shown(form);
    return shown.Run();
  }
  void ShowMessage(const std::string& text) override {
    try {
      ScreenSession screen;
      ShowMessageBox(text);
    } catch (const WindowError& error) {
      sys::Diagnostic(std::string("message not shown (") + error.what() + "): " + text);
    }
  }
  void ShowPreview(const render::Document& document, const PreviewOptions& options) override {
    ShowConsolePreview(document, options);
  }
};

}  // namespace

std::unique_ptr<Toolkit> MakeConsoleToolkit() { return std::make_unique<ConsoleToolkit>(); }

std::unique_ptr<Toolkit> MakePlatformToolkit() {
  // Null when input or output is redirected, or TERM is unset or "dumb"; CurrentToolkit then falls
  // back to its silent toolkit.
  const char* terminal = std::getenv("TERM");
  bool usable = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && terminal != nullptr &&
                std::strcmp(terminal, "dumb") != 0;
  return usable ? MakeConsoleToolkit() : nullptr;
}

}  // namespace kavrelin::ui
