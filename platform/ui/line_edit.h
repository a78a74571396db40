// LineEdit: one line of text edited at a caret, with the keys a terminal
// edit takes (Left, Right, Home, End, Backspace, Delete, Ctrl-U to clear)
// and a selection of the whole text that the first key typed replaces, as
// a pre-filled edit with its text selected does. Edit::KeyPress and the
// terminal's prompts edit through it.
#pragma once

#include <cstddef>
#include <string>

namespace kavrelin::ui {

class LineEdit {
 public:
  enum class Key { Left, Right, Home, End, Backspace, Delete, ClearLine };

  // caret: in characters; past the end (the default) is the end.
  explicit LineEdit(std::string_view text = {}, std::size_t caret = std::string::npos,
                    bool selected = false);

  // A printable character: replaces the selection, or goes in at the caret.
  void Type(char32_t character);
  void Apply(Key key);

  std::string Text() const;
  std::size_t Length() const { return text_.size(); }
  std::size_t Caret() const { return caret_; }
  bool Selected() const { return selected_; }

 private:
  std::u32string text_;
  std::size_t caret_;
  bool selected_;
};

}  // namespace kavrelin::ui
