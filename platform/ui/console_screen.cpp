/*
 * Runs the terminal as one shared full-screen ncurses session and gives console screens their
 * keys, drawing and prompt line. The first live ScreenSession opens the terminal and the last one
 * closes it; sessions in between just count in Depth(). The key and drawing functions work on
 * stdscr, so a session must be alive when they are called. Prompt ties them together: it draws
 * with Fill and Put, reads with ReadKey and edits a LineEdit.
 */
#include "platform/ui/console_screen.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/sys/utf8.h"
#include "platform/ui/toolkit.h"

namespace kavrelin::ui::console {
namespace {

constexpr wint_t kEnter = 10, kReturn = 13, kEscape = 27, kSpace = 32, kDelete = 127,
                 kBackspace = 8, kControlU = 21;
constexpr int kEscapeDelayMs = 25;

int& Depth() {
  static int depth = 0;
  return depth;
}

SCREEN*& Screen() {
  static SCREEN* screen = nullptr;
  return screen;
}

// Built on first use: loading the library runs none of its code, so it has
// no static objects to construct.
std::string& SavedLocale() {
  static std::string saved_locale;
  return saved_locale;
}

void RestoreLocale() {
  // An empty name means the constructor changed nothing, so the host's locale is left alone.
  if (!SavedLocale().empty()) std::setlocale(LC_CTYPE, SavedLocale().c_str());
  SavedLocale().clear();
}

std::wstring WideText(const std::string& text) {
  std::u32string decoded = sys::DecodeUtf8(text);
  // wchar_t has 32 bits on Linux, so each decoded character becomes one wide character and sizes
  // count characters.
  return std::wstring(decoded.begin(), decoded.end());
}

}  // namespace

ScreenSession::ScreenSession() {
  if (Depth() > 0) {
    ++Depth();
    return;
  }
  // Wide characters need the user's character type; a host that kept the
  // "C" locale gets it for the time the screen is ours.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current != nullptr && std::strcmp(current, "C") == 0) {
    // The name is copied before the next setlocale call, which may overwrite the buffer current
    // points to.
    SavedLocale() = current;
    std::setlocale(LC_CTYPE, "");
  }
  // newterm, not initscr: initscr ends the whole process when the terminal
  // cannot be used, and the process is the host's.
  Screen() = newterm(nullptr, stdout, stdin);
  if (Screen() == nullptr) {
    // A constructor that throws gets no destructor call, so the locale is put back here; Depth()
    // is still 0 and a later session tries afresh.
    RestoreLocale();
    const char* terminal = std::getenv("TERM");
    throw WindowError(std::string("the terminal (TERM=") + (terminal == nullptr ? "" : terminal) +
                      ") cannot show a full screen");
  }
  ++Depth();
  if (isatty(STDERR_FILENO) != 0) held_echo_.emplace();
  cbreak();
  noecho();
  // Without newline translation the Return key arrives as 13, while Ctrl-J still gives 10; IsEnter
  // takes both.
  nonl();
  keypad(stdscr, TRUE);
  // With keypad on, an Esc byte may begin a function key's sequence; ncurses waits this long for
  // the rest before it reports Esc alone.
  set_escdelay(kEscapeDelayMs);
}

ScreenSession::~ScreenSession() {
  if (--Depth() > 0) return;
  // held_echo_ is destroyed after this body, so the terminal is already given back when the hold
  // on diagnostic lines ends.
  endwin();
  delscreen(Screen());
  Screen() = nullptr;
  RestoreLocale();
}

Key ReadKey() {
  wint_t code = 0;
  int status = get_wch(&code);
  return {status, code};
}

bool IsEnter(const Key& key) {
  return (key.status == OK && (key.code == kEnter || key.code == kReturn)) ||
         (key.status == KEY_CODE_YES && key.code == KEY_ENTER);
}

bool IsEscape(const Key& key) { return key.status == OK && key.code == kEscape; }

bool IsCharacter(const Key& key) {
  return key.status == OK && key.code >= kSpace && key.code != kDelete;
}

std::optional<LineEdit::Key> EditingKey(const Key& key) {
  if (key.status == OK) {
    if (key.code == kDelete || key.code == kBackspace) return LineEdit::Key::Backspace;
    if (key.code == kControlU) return LineEdit::Key::ClearLine;
    return std::nullopt;
  }
  if (key.status != KEY_CODE_YES) return std::nullopt;
  switch (key.code) {
    case KEY_BACKSPACE:
      return LineEdit::Key::Backspace;
    case KEY_DC:
      return LineEdit::Key::Delete;
    case KEY_LEFT:
      return LineEdit::Key::Left;
    case KEY_RIGHT:
      return LineEdit::Key::Right;
    case KEY_HOME:
      return LineEdit::Key::Home;
    case KEY_END:
      return LineEdit::Key::End;
    default:
      return std::nullopt;
  }
}

void Put(int row, int column, const std::string& text, int width, attr_t attributes) {
  if (width <= 0 || row < 0 || row >= LINES || column >= COLS) return;
  std::wstring wide = WideText(text);
  // At column 70 of an 80-column screen, a width of 20 shrinks to 10 characters.
  width = std::min(width, COLS - column);
  if (static_cast<int>(wide.size()) > width) wide.resize(static_cast<std::size_t>(width));
  attron(attributes);
  mvaddwstr(row, column, wide.c_str());
  attroff(attributes);
}

void Fill(int row, int column, int width, attr_t attributes) {
  if (width <= 0) return;
  Put(row, column, std::string(static_cast<std::size_t>(width), ' '), width, attributes);
}

void DrawBox(int top, int left, int height, int width, const std::string& title) {
  // The blanks hide what lay under the box and must come before the border, which they would
  // erase.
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

std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // start may equal the size, so an empty text still yields one empty line, and a text ending in a
  // newline yields an empty last line.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string paragraph =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::u32string chars = sys::DecodeUtf8(paragraph);
    while (chars.size() > width) {
      // With width 6, "one two three" is cut at the blank at index 3 into "one", then "two", and
      // "three" fits. With no blank to cut at, the word itself is split. The width must be at
      // least 1, or the loop makes no progress.
      std::size_t cut = chars.rfind(U' ', width);
      if (cut == std::u32string::npos || cut == 0) cut = width;
      lines.push_back(sys::EncodeUtf8(chars.substr(0, cut)));
      chars.erase(0, cut == width ? cut : cut + 1);
    }
    lines.push_back(sys::EncodeUtf8(chars));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

bool Prompt(const std::string& question, std::string& answer) {
  // The edit works on its own copy; answer is written after Enter, so Esc leaves the caller's text
  // as it was.
  LineEdit line(answer, std::string::npos, !answer.empty());
  curs_set(1);
  for (;;) {
    Fill(LINES - 1, 0, COLS, A_REVERSE);
    attr_t text_attributes = line.Selected() ? A_NORMAL : A_REVERSE;
    Put(LINES - 1, 0, question, COLS - 1, A_REVERSE);
    const int start = static_cast<int>(sys::CharacterCount(question));
    Put(LINES - 1, start, line.Text(), COLS - 1 - start, text_attributes);
    // Put moves the cursor, so the caret is placed after the drawing and before refresh shows it.
    move(LINES - 1, std::min(COLS - 1, start + static_cast<int>(line.Caret())));
    refresh();
    Key key = ReadKey();
    if (key.status == ERR) continue;
    if (IsEnter(key)) break;
    if (IsEscape(key)) {
      curs_set(0);
      return false;
    }
    if (std::optional<LineEdit::Key> editing = EditingKey(key)) {
      line.Apply(*editing);
    } else if (IsCharacter(key)) {
      line.Type(static_cast<char32_t>(key.code));
    }
  }
  curs_set(0);
  answer = line.Text();
  return true;
}

}  // namespace kavrelin::ui::console
