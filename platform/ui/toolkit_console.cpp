// The terminal toolkit: forms, message boxes and the preview drawn full
// screen with wide-character ncurses. Tab and Shift-Tab follow the tab
// order, Enter in an edit goes to its key-press event, Esc is the close
// box, Space toggles a check box or list item; see README.md for the keys.
#include <ncursesw/curses.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/render/document_writer.h"
#include "platform/render/text_search.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/utf8.h"

namespace kavrelin::ui {
namespace {

constexpr wint_t kTab = 9, kEnter = 10, kReturn = 13, kEscape = 27, kSpace = 32, kDelete = 127,
                 kBackspace = 8;
constexpr int kEscapeDelayMs = 25;

std::wstring WideText(const std::string& text) {
  std::u32string decoded = DecodeUtf8(text);
  return std::wstring(decoded.begin(), decoded.end());
}

// Draws text at (row, column), at most width characters.
void Put(int row, int column, const std::string& text, int width, attr_t attributes = A_NORMAL) {
  if (width <= 0 || row < 0 || row >= LINES || column >= COLS) return;
  std::wstring wide = WideText(text);
  width = std::min(width, COLS - column);
  if (static_cast<int>(wide.size()) > width) wide.resize(static_cast<std::size_t>(width));
  attron(attributes);
  mvaddwstr(row, column, wide.c_str());
  attroff(attributes);
}

void Fill(int row, int column, int width, attr_t attributes = A_NORMAL) {
  if (width <= 0) return;
  Put(row, column, std::string(static_cast<std::size_t>(width), ' '), width, attributes);
}

// The screen is ours from the outermost showing to its end; nested
// message boxes and forms draw over it.
class ScreenSession {
 public:
  ScreenSession() {
    if (depth_ > 0) {
      ++depth_;
      return;
    }
    // Wide characters need the user's character type; a host that kept
    // the "C" locale gets it for the time the screen is ours.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current != nullptr && std::strcmp(current, "C") == 0) {
      SavedLocale() = current;
      std::setlocale(LC_CTYPE, "");
    }
    // newterm, not initscr: initscr ends the whole process when the
    // terminal cannot be used, and the process is the host's.
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
      RestoreLocale();
      const char* terminal = std::getenv("TERM");
      throw WindowError(std::string("the terminal (TERM=") + (terminal == nullptr ? "" : terminal) +
                        ") cannot show a full screen");
    }
    ++depth_;
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(kEscapeDelayMs);
  }
  ~ScreenSession() {
    if (--depth_ > 0) return;
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    RestoreLocale();
  }
  ScreenSession(const ScreenSession&) = delete;
  ScreenSession& operator=(const ScreenSession&) = delete;

 private:
  // Built on first use: loading the library runs none of its code, so it
  // has no static objects to construct.
  static std::string& SavedLocale() {
    static std::string saved_locale;
    return saved_locale;
  }

  static void RestoreLocale() {
    if (!SavedLocale().empty()) std::setlocale(LC_CTYPE, SavedLocale().c_str());
    SavedLocale().clear();
  }

  static inline int depth_ = 0;
  static inline SCREEN* screen_ = nullptr;
};

struct Key {
  int status;  // OK, KEY_CODE_YES or ERR
  wint_t code;
};

Key ReadKey() {
  wint_t code = 0;
  int status = get_wch(&code);
  return {status, code};
}

bool IsEnter(const Key& key) {
  return (key.status == OK && (key.code == kEnter || key.code == kReturn)) ||
         (key.status == KEY_CODE_YES && key.code == KEY_ENTER);
}

bool IsBackspace(const Key& key) {
  return (key.status == OK && (key.code == kDelete || key.code == kBackspace)) ||
         (key.status == KEY_CODE_YES && key.code == KEY_BACKSPACE);
}

// Splits text into lines of at most width characters, at blanks where it can.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string paragraph =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::u32string chars = DecodeUtf8(paragraph);
    while (chars.size() > width) {
      std::size_t cut = chars.rfind(U' ', width);
      if (cut == std::u32string::npos || cut == 0) cut = width;
      lines.push_back(EncodeUtf8(chars.substr(0, cut)));
      chars.erase(0, cut == width ? cut : cut + 1);
    }
    lines.push_back(EncodeUtf8(chars));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void DrawBox(int top, int left, int height, int width, const std::string& title) {
  for (int row = top; row < top + height; ++row) Fill(row, left, width);
  mvhline(top, left + 1, ACS_HLINE, width - 2);
  mvhline(top + height - 1, left + 1, ACS_HLINE, width - 2);
  mvvline(top + 1, left, ACS_VLINE, height - 2);
  mvvline(top + 1, left + width - 1, ACS_VLINE, height - 2);
  mvaddch(top, left, ACS_ULCORNER);
  mvaddch(top, left + width - 1, ACS_URCORNER);
  mvaddch(top + height - 1, left, ACS_LLCORNER);
  mvaddch(top + height - 1, left + width - 1, ACS_LRCORNER);
  if (!title.empty()) Put(top, left + 2, " " + title + " ", width - 4, A_BOLD);
}

// Asks for a line of text on the last screen line; false when Esc ends it.
bool Prompt(const std::string& question, std::string& answer) {
  curs_set(1);
  for (;;) {
    Fill(LINES - 1, 0, COLS, A_REVERSE);
    Put(LINES - 1, 0, question + answer, COLS - 1, A_REVERSE);
    refresh();
    Key key = ReadKey();
    if (key.status == ERR) continue;
    if (IsEnter(key)) break;
    if (key.status == OK && key.code == kEscape) {
      curs_set(0);
      return false;
    }
    if (IsBackspace(key)) {
      answer = DropLastCharacter(answer);
    } else if (key.status == OK && key.code >= kSpace) {
      answer += EncodeUtf8(static_cast<char32_t>(key.code));
    }
  }
  curs_set(0);
  return true;
}

class FormScreen {
 public:
  explicit FormScreen(Form& form) : form_(form) {}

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
  int DesignWidth() const { return form_.Width > 0 ? form_.Width : std::max(form_.ClientWidth, 1); }
  int DesignHeight() const {
    return form_.Height > 0 ? form_.Height : std::max(form_.ClientHeight, 1);
  }
  int Row(int y) const { return 1 + y * (LINES - 2) / DesignHeight(); }
  int Column(int x) const { return 1 + x * (COLS - 2) / DesignWidth(); }
  int Columns(int width) const { return std::max(4, width * (COLS - 2) / DesignWidth()); }

  void Draw() {
    erase();
    curs_set(0);
    DrawBox(0, 0, LINES, COLS, form_.Caption);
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
        std::u32string text =
            DecodeUtf8(edit.PasswordMask ? std::string(CharacterCount(edit.Text), '*') : edit.Text);
        if (static_cast<int>(text.size()) >= width)
          text.erase(0, text.size() - static_cast<std::size_t>(width - 1));
        Put(row, column, EncodeUtf8(text), width, A_UNDERLINE | focus);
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

  struct ListArea {
    int top, left, rows, columns, column_width;
  };

  ListArea AreaOf(const ListBox& list) const {
    int top = list.AlignBottom ? Row(DesignHeight() - list.Height) : Row(list.Top);
    int left = list.AlignBottom ? 1 : Column(list.Left);
    int width = list.AlignBottom ? COLS - 2 : Columns(list.Width);
    int rows = std::max(1, LINES - 1 - top);
    if (!list.AlignBottom) rows = std::max(1, Row(list.Top + list.Height) - top);
    int columns = std::max(1, list.Columns);
    return {top, left, rows, columns, std::max(1, width / columns)};
  }

  void DrawList(const ListBox& list, bool focused) {
    ListArea area = AreaOf(list);
    if (list.AlignBottom) mvhline(area.top - 1, 1, ACS_HLINE, COLS - 2);
    for (std::size_t index = 0; index < list.Items.size(); ++index) {
      int position = static_cast<int>(index);
      int column = position / area.rows;
      if (column >= area.columns) break;
      attr_t attributes = list.IsSelected(position) ? A_BOLD | A_STANDOUT : A_NORMAL;
      if (focused && position == std::max(list.ItemIndex, 0)) attributes |= A_UNDERLINE;
      std::string mark = list.IsSelected(position) ? "*" : " ";
      Put(area.top + position % area.rows, area.left + column * area.column_width,
          mark + list.Items[index], area.column_width - 1, attributes);
    }
  }

  void PlaceCursor() {
    if (focus_ == nullptr || focus_->Kind() != ControlKind::Edit) return;
    const auto& edit = static_cast<const Edit&>(*focus_);
    int width = Columns(focus_->Width);
    int offset = std::min(static_cast<int>(CharacterCount(edit.Text)), width - 1);
    curs_set(1);
    move(Row(focus_->Top), Column(focus_->Left) + offset);
  }

  void Step(int direction) {
    if (Control* next = form_.NextTabStop(focus_, direction)) focus_ = next;
  }

  void MoveInList(ListBox& list, int delta) {
    if (list.Items.empty()) return;
    list.ItemIndex =
        std::clamp(std::max(list.ItemIndex, 0) + delta, 0, static_cast<int>(list.Items.size()) - 1);
  }

  void Handle(const Key& key) {
    if (key.status == OK && key.code == kEscape) {
      form_.CloseBox();
      return;
    }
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

  void HandleEdit(Edit& edit, const Key& key) {
    char32_t typed = 0;
    if (IsEnter(key)) {
      typed = kReturn;
    } else if (IsBackspace(key)) {
      typed = kBackspace;
    } else if (key.status == OK && key.code >= kSpace) {
      typed = static_cast<char32_t>(key.code);
    } else {
      return;
    }
    RunEventHandler([&edit, typed] { edit.KeyPress(typed); });
  }

  void HandleList(ListBox& list, const Key& key) {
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
};

void ShowMessageBox(const std::string& text) {
  int width = std::clamp(static_cast<int>(CharacterCount(text)) + 6, 20, std::max(20, COLS - 4));
  std::vector<std::string> lines = Wrap(text, static_cast<std::size_t>(width - 4));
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
  while (ReadKey().status == ERR) {
  }
}

bool CommandExists(const char* name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string paths(path);
  std::size_t start = 0;
  while (start <= paths.size()) {
    std::size_t end = paths.find(':', start);
    std::string folder =
        paths.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Runs lp on the file, without a shell; the exit status, or -1.
int RunLp(const std::string& path) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execlp("lp", "lp", "--", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PreviewScreen {
 public:
  PreviewScreen(const render::Document& document, const PreviewOptions& options)
      : document_(document), options_(options), search_(options.default_search_text) {
    for (const render::Page& page : document.pages) pages_.push_back(Wrap(page.PlainText(), 1000));
  }

  void Run() {
    for (bool open = true; open;) {
      Draw();
      Key key = ReadKey();
      if (key.status != ERR) open = Handle(key);
    }
  }

 private:
  int PageCount() const { return static_cast<int>(pages_.size()); }
  int BodyRows() const { return std::max(1, LINES - 2); }

  void Draw() {
    erase();
    curs_set(0);
    std::string title = options_.caption + " - " +
                        (document_.title.empty() ? "Report" : document_.title) + " - Page " +
                        std::to_string(PageCount() == 0 ? 0 : page_ + 1) + " of " +
                        std::to_string(PageCount());
    Fill(0, 0, COLS, A_REVERSE);
    Put(0, 1, title, COLS - 2, A_REVERSE);
    if (PageCount() > 0) {
      const std::vector<std::string>& lines = pages_[static_cast<std::size_t>(page_)];
      for (int row = 0; row < BodyRows() && scroll_ + row < static_cast<int>(lines.size()); ++row) {
        const std::string& line =
            lines[static_cast<std::size_t>(scroll_) + static_cast<std::size_t>(row)];
        bool marked = has_match_ && static_cast<int>(match_.page_index) == page_ &&
                      scroll_ + row == match_line_;
        Put(1 + row, 0, line, COLS, marked ? A_STANDOUT : A_NORMAL);
      }
    }
    Fill(LINES - 1, 0, COLS, A_REVERSE);
    std::string footer = status_.empty() ? "PgDn/PgUp: page  Up/Down: scroll  /: find  n: next  s: "
                                           "save PDF  p: print  q/Esc: close"
                                         : status_;
    Put(LINES - 1, 1, footer, COLS - 2, A_REVERSE);
    refresh();
  }

  void ShowPage(int page) {
    if (PageCount() == 0) return;
    page_ = std::clamp(page, 0, PageCount() - 1);
    scroll_ = 0;
  }

  void Scroll(int delta) {
    if (PageCount() == 0) return;
    int last =
        std::max(0, static_cast<int>(pages_[static_cast<std::size_t>(page_)].size()) - BodyRows());
    scroll_ = std::clamp(scroll_ + delta, 0, last);
  }

  void Find(bool ask) {
    if (!options_.text_search_enabled) return;
    if (ask && !Prompt("Find: ", search_)) return;
    render::TextMatch from;
    if (has_match_) {
      from = match_;
      from.byte_offset += 1;
    } else {
      from.page_index = static_cast<std::size_t>(page_);
    }
    render::TextMatch found;
    if (!render::FindNext(document_, search_, from, found)) {
      has_match_ = false;
      status_ = "Text not found: " + search_;
      return;
    }
    match_ = found;
    has_match_ = true;
    ShowPage(static_cast<int>(found.page_index));
    match_line_ = LineOf(found);
    scroll_ = std::max(0, match_line_ - BodyRows() / 2);
    Scroll(0);
  }

  // The line of the page's plain text that holds the match's run.
  int LineOf(const render::TextMatch& found) const {
    const render::Page& page = document_.pages[found.page_index];
    const std::string& run_text = page.texts[found.run_index].text;
    const std::vector<std::string>& lines = pages_[found.page_index];
    for (std::size_t line = 0; line < lines.size(); ++line) {
      if (lines[line].find(run_text) != std::string::npos) return static_cast<int>(line);
    }
    return 0;
  }

  void Save() {
    // The title proposes the file name in the current folder; a slash in
    // it must not reach another folder unasked.
    std::string path = document_.title.empty() ? std::string("report") : document_.title;
    std::replace(path.begin(), path.end(), '/', '_');
    path += ".pdf";
    if (!Prompt("Save PDF as: ", path) || path.empty()) return;
    try {
      render::WriteDocument(document_, path);
      status_ = "Saved " + path;
    } catch (const std::exception& error) {
      status_ = error.what();
    }
  }

  void Print() {
    if (!CommandExists("lp")) {
      status_ = "No lp command here: save a PDF with s and print it.";
      return;
    }
    char path[] = "/tmp/kavrelin-print-XXXXXX.pdf";
    int file = mkstemps(path, 4);
    if (file < 0) {
      status_ = "Cannot create a file to print.";
      return;
    }
    close(file);
    try {
      render::WriteDocument(document_, path);
      int status = RunLp(path);
      status_ = status == 0 ? "Sent to the printer."
                            : "lp failed with status " + std::to_string(status) + ".";
    } catch (const std::exception& error) {
      status_ = error.what();
    }
    unlink(path);
  }

  // False when the preview closes.
  bool Handle(const Key& key) {
    status_.clear();
    if (key.status == OK) {
      switch (key.code) {
        case kEscape:
        case L'q':
          return false;
        case L'/':
          Find(true);
          break;
        case L'n':
          Find(false);
          break;
        case L's':
          Save();
          break;
        case L'p':
          Print();
          break;
        case kSpace:
          ShowPage(page_ + 1);
          break;
        default:
          break;
      }
      return true;
    }
    switch (key.code) {
      case KEY_NPAGE:
        ShowPage(page_ + 1);
        break;
      case KEY_PPAGE:
        ShowPage(page_ - 1);
        break;
      case KEY_HOME:
        ShowPage(0);
        break;
      case KEY_END:
        ShowPage(PageCount() - 1);
        break;
      case KEY_DOWN:
        Scroll(1);
        break;
      case KEY_UP:
        Scroll(-1);
        break;
      default:
        break;
    }
    return true;
  }

  const render::Document& document_;
  PreviewOptions options_;
  std::vector<std::vector<std::string>> pages_;
  std::string search_;
  std::string status_;
  int page_ = 0;
  int scroll_ = 0;
  bool has_match_ = false;
  int match_line_ = 0;
  render::TextMatch match_;
};

class ConsoleToolkit final : public Toolkit {
 public:
  ModalResult ShowModal(Form& form) override {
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
    ScreenSession screen;
    PreviewScreen preview(document, options);
    preview.Run();
  }
};

}  // namespace

std::unique_ptr<Toolkit> MakeConsoleToolkit() { return std::make_unique<ConsoleToolkit>(); }

std::unique_ptr<Toolkit> MakePlatformToolkit() {
  const char* terminal = std::getenv("TERM");
  bool usable = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && terminal != nullptr &&
                std::strcmp(terminal, "dumb") != 0;
  return usable ? MakeConsoleToolkit() : nullptr;
}

}  // namespace kavrelin::ui
