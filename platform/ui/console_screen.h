// What the terminal toolkit's screens share: the ncurses session, keys,
// drawing text by characters, boxes, wrapping, and the prompt line.
// Linux build only.
#pragma once

#include <ncursesw/curses.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/sys/diagnostic_log.h"
#include "platform/ui/line_edit.h"

namespace kavrelin::ui::console {

// The screen is ours from the outermost session to its end; nested message
// boxes and forms draw over it. Throws WindowError when the terminal cannot
// be used. While it lives, diagnostic lines for a stderr that is a terminal
// wait until the screen is given back (the log file has them at once).
class ScreenSession {
 public:
  ScreenSession();
  ~ScreenSession();
  ScreenSession(const ScreenSession&) = delete;
  ScreenSession& operator=(const ScreenSession&) = delete;

 private:
  std::optional<sys::HeldDiagnosticEcho> held_echo_;
};

struct Key {
  int status;  // OK, KEY_CODE_YES or ERR
  wint_t code;
};

Key ReadKey();
bool IsEnter(const Key& key);
bool IsEscape(const Key& key);
// A printable character (Space included).
bool IsCharacter(const Key& key);
// The line-editing key it is, if any: arrows, Home, End, Backspace, Delete,
// Ctrl-U.
std::optional<LineEdit::Key> EditingKey(const Key& key);

// Draws text at (row, column), at most width characters.
void Put(int row, int column, const std::string& text, int width, attr_t attributes = A_NORMAL);
void Fill(int row, int column, int width, attr_t attributes = A_NORMAL);
void DrawBox(int top, int left, int height, int width, const std::string& title);
// Splits text into lines of at most width characters, at blanks where it can.
std::vector<std::string> Wrap(const std::string& text, std::size_t width);

// Asks for a line of text on the last screen line. The answer starts
// selected, so typing replaces it; the editing keys work on it. False when
// Esc ends it.
bool Prompt(const std::string& question, std::string& answer);

}  // namespace kavrelin::ui::console
