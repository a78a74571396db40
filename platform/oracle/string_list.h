// StringList: the SQL text of a dataset as a list of lines. Read whole, every
// line is followed by CR LF; that is what the address filter appends to.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kavrelin::oracle {

class StringList {
 public:
  // Every line followed by "\r\n".
  std::string Text() const;
  // Replaces all lines; splits at CR LF or LF. A CR alone stays in its line:
  // SQLite's "--" comment runs on past it, so making it a line break would
  // turn the rest of a commented line into code (and change a string that
  // holds one). A final line break adds no empty line.
  void SetText(const std::string& text);
  void Clear();
  void Add(const std::string& line);  // the text may hold line breaks
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int index) const { return lines_.at(static_cast<size_t>(index)); }

  // Called after every change; the dataset uses it to close and re-parse.
  void SetOnChange(std::function<void()> on_change) { on_change_ = std::move(on_change); }

 private:
  void Changed();

  std::vector<std::string> lines_;
  std::function<void()> on_change_;
};

}  // namespace kavrelin::oracle
