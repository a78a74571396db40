/*
 * Keeps text as lines and calls the listener once per change, after the lines are updated.
 */
#include "platform/oracle/string_list.h"

namespace kavrelin::oracle {

std::string StringList::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void StringList::SetText(const std::string& text) {
  lines_.clear();
  std::string line;
  for (size_t index = 0; index < text.size(); ++index) {
    const char ch = text[index];
    // "a\r\nb" gives "a" and "b"; the index then skips the LF, which would otherwise add an empty
    // line.
    const bool crlf = ch == '\r' && index + 1 < text.size() && text[index + 1] == '\n';
    if (ch == '\n' || crlf) {
      lines_.push_back(line);
      line.clear();
      if (crlf) ++index;
    } else {
      line += ch;
    }
  }
  if (!line.empty()) lines_.push_back(line);
  Changed();
}

void StringList::Clear() {
  lines_.clear();
  Changed();
}

void StringList::Add(const std::string& line) {
  // The temporary list has no listener, so splitting here notifies nobody.
  StringList added;
  added.SetText(line);
  // Adding "" still adds one empty line.
  if (added.lines_.empty()) added.lines_.emplace_back();
  lines_.insert(lines_.end(), added.lines_.begin(), added.lines_.end());
  Changed();
}

void StringList::Changed() {
  if (on_change_) on_change_();
}

}  // namespace kavrelin::oracle
