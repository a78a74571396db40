/*
 * Keeps the line as UTF-32 so that the caret counts characters, and turns it back into UTF-8 in
 * Text(). Edits keep caret_ between 0 and the length of text_.
 */
#include "platform/ui/line_edit.h"

#include <algorithm>

#include "platform/sys/utf8.h"

namespace kavrelin::ui {

// text_ is declared before caret_, so its size is known when a caret past the end is clamped.
LineEdit::LineEdit(std::string_view text, std::size_t caret, bool selected)
    : text_(sys::DecodeUtf8(text)), caret_(std::min(caret, text_.size())), selected_(selected) {}

void LineEdit::Type(char32_t character) {
  // ClearLine also drops the selection and sets the caret to 0, where the character then goes in.
  if (selected_) Apply(Key::ClearLine);
  text_.insert(caret_, 1, character);
  ++caret_;
}

void LineEdit::Apply(Key key) {
  // With the whole text selected, a deleting key deletes it and a moving
  // key drops the selection, as in an edit control.
  const bool was_selected = selected_;
  selected_ = false;
  switch (key) {
    case Key::Left:
      if (was_selected)
        caret_ = 0;
      else if (caret_ > 0)
        --caret_;
      break;
    case Key::Right:
      if (was_selected)
        caret_ = text_.size();
      else if (caret_ < text_.size())
        ++caret_;
      break;
    case Key::Home:
      caret_ = 0;
      break;
    case Key::End:
      caret_ = text_.size();
      break;
    case Key::Backspace:
      if (was_selected) return Apply(Key::ClearLine);
      // The caret steps back first: at 2 in "abc", the b at index 1 is removed.
      if (caret_ > 0) text_.erase(--caret_, 1);
      break;
    case Key::Delete:
      if (was_selected) return Apply(Key::ClearLine);
      if (caret_ < text_.size()) text_.erase(caret_, 1);
      break;
    case Key::ClearLine:
      text_.clear();
      caret_ = 0;
      break;
  }
}

std::string LineEdit::Text() const { return sys::EncodeUtf8(text_); }

}  // namespace kavrelin::ui
