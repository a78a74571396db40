// The answers file of the scripted toolkit: JSON, described in
// docs/architecture.md ("Dialogs and previews").
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/sys/file_text.h"
#include "platform/ui/toolkit_scripted.h"

namespace kavrelin::ui {
namespace {

using Json = nlohmann::json;

// Returned rather than thrown, so that the throw stands at the call and visibly ends the path
// there.
std::runtime_error AnswersError(const std::string& what) {
  return std::runtime_error("answers: " + what);
}

// The JSON library's message without its "[json.exception.x.N] " prefix.
std::string OwnWords(const Json::exception& error) {
  const std::string what = error.what();
  // The search runs backwards from the first space, so a "] " later in the message is not mistaken
  // for the prefix's end: "[json.exception.out_of_range.403] key 'x' not found" becomes "key 'x'
  // not found".
  const size_t end = what.rfind("] ", what.find(' '));
  return what.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? what.substr(end + 2)
                                                                            : what;
}

// Callers test contains first; for a missing key, at() throws the library's exception, which
// ParseAnswers rewords.
std::string TextMember(const Json& object, const char* key) {
  const Json& value = object.at(key);
  if (!value.is_string()) throw AnswersError(std::string("\"") + key + "\" must be a text");
  return value.get<std::string>();
}

// Takes one number or an array: 3 gives {3}, [1, 4] gives {1, 4}, and [] an empty list. 2.0 is
// refused, since the library stores it as a floating-point number.
std::vector<int> Items(const Json& value) {
  if (value.is_number_integer()) return {value.get<int>()};
  if (!value.is_array()) throw AnswersError("list items must be a number or an array of numbers");
  std::vector<int> items;
  for (const Json& item : value) {
    if (!item.is_number_integer()) throw AnswersError("list items must be numbers");
    items.push_back(item.get<int>());
  }
  return items;
}

// Names match exactly, case included. Esc gives the same action as a "close" entry.
ScriptAction KeyAction(const std::string& key) {
  if (key == "Tab") return script::Tab();
  if (key == "Shift-Tab") return script::ShiftTab();
  if (key == "Enter") return script::Enter();
  if (key == "Space") return script::Space();
  if (key == "Esc") return script::CloseBox();
  throw AnswersError("unknown key \"" + key + "\" (Tab, Shift-Tab, Enter, Space, Esc)");
}

std::string ListName(const Json& action) {
  return action.contains("list") ? TextMember(action, "list") : std::string();
}

// The first verb found, in the order tested here, decides the action; "into" and "list" only
// qualify a verb.
ScriptAction ParseAction(const Json& action) {
  if (!action.is_object()) throw AnswersError("each action must be an object");
  if (action.contains("type")) {
    ScriptAction typed = script::Type(TextMember(action, "type"));
    if (action.contains("into")) typed.target = TextMember(action, "into");
    return typed;
  }
  if (action.contains("key")) return KeyAction(TextMember(action, "key"));
  if (action.contains("focus")) return script::Focus(TextMember(action, "focus"));
  if (action.contains("click")) return script::Click(TextMember(action, "click"));
  if (action.contains("check")) return script::Check(TextMember(action, "check"));
  if (action.contains("uncheck")) return script::Uncheck(TextMember(action, "uncheck"));
  if (action.contains("select"))
    return script::Select(Items(action.at("select")), ListName(action));
  if (action.contains("deselect"))
    return script::Deselect(Items(action.at("deselect")), ListName(action));
  if (action.contains("double_click")) {
    std::vector<int> items = Items(action.at("double_click"));
    // Items also accepts arrays, so 3 and [3] both pass here, while [] and [1, 2] do not.
    if (items.size() != 1) throw AnswersError("\"double_click\" takes one item");
    return script::DoubleClick(items.front(), ListName(action));
  }
  // The presence of the key is enough; its value is not read.
  if (action.contains("close")) return script::CloseBox();
  throw AnswersError("unknown action " + action.dump());
}

}  // namespace

Answers ParseAnswers(const std::string& json_text) {
  Json root;
  try {
    root = Json::parse(json_text);
  } catch (const Json::exception& error) {
    // parse_error, and out_of_range for a number too large for a double
    throw AnswersError("not valid JSON: " + OwnWords(error));
  }
  // Needed because contains() is simply false on anything but an object: without this check a
  // top-level array would pass as an answers file with nothing in it.
  if (!root.is_object()) throw AnswersError("the file must hold one JSON object");
  Answers answers;
  try {
    if (root.contains("preview")) answers.preview_path = TextMember(root, "preview");
    // A file without showings is valid and may give just the preview path, or nothing.
    if (!root.contains("showings")) return answers;
    if (!root.at("showings").is_array()) throw AnswersError("\"showings\" must be an array");
    for (const Json& showing : root.at("showings")) {
      if (!showing.is_object()) throw AnswersError("each showing must be an object");
      // Both members are optional, so {} still adds a showing, with no actions. Showings and
      // actions keep the order of the file.
      ShowingScript parsed;
      if (showing.contains("form")) parsed.form = TextMember(showing, "form");
      if (showing.contains("actions")) {
        if (!showing.at("actions").is_array()) throw AnswersError("\"actions\" must be an array");
        for (const Json& action : showing.at("actions"))
          parsed.actions.push_back(ParseAction(action));
      }
      answers.showings.push_back(std::move(parsed));
    }
  } catch (const Json::exception& error) {
    // Catches only what the library throws, such as a failed at() or get(). An AnswersError is a
    // std::runtime_error, not a Json::exception, so it passes through with its wording and single
    // "answers: " prefix intact.
    throw AnswersError(OwnWords(error));
  }
  return answers;
}

Answers LoadAnswersFile(const std::string& path) {
  std::string text;
  try {
    text = sys::ReadFileText(path);
  } catch (const std::runtime_error& error) {
    throw AnswersError(error.what());
  }
  // Outside the try on purpose: ParseAnswers throws runtime_errors that already carry the
  // "answers: " prefix, and the handler above would add it a second time.
  return ParseAnswers(text);
}

}  // namespace kavrelin::ui
