// The builders of scripted actions, apart from the toolkit that plays them,
// so that the answers file reader stands on its own.
#include "platform/ui/toolkit_scripted.h"

namespace kavrelin::ui {

namespace script {
// The braces fill the action by position: kind, control name, text, item indexes. Name and text
// are both strings, so putting one in the other's place would still compile.
ScriptAction Focus(std::string name) { return {ActionKind::Focus, std::move(name), {}, {}}; }
// Shares its kind with TypeInto; the empty name is all that sets the two apart.
ScriptAction Type(std::string text) { return {ActionKind::Type, {}, std::move(text), {}}; }
ScriptAction TypeInto(std::string name, std::string text) {
  return {ActionKind::Type, std::move(name), std::move(text), {}};
}
ScriptAction Tab() { return {ActionKind::Tab, {}, {}, {}}; }
ScriptAction ShiftTab() { return {ActionKind::ShiftTab, {}, {}, {}}; }
ScriptAction Enter() { return {ActionKind::Enter, {}, {}, {}}; }
ScriptAction Space() { return {ActionKind::Space, {}, {}, {}}; }
ScriptAction Click(std::string name_or_caption) {
  return {ActionKind::Click, std::move(name_or_caption), {}, {}};
}
ScriptAction Check(std::string name) { return {ActionKind::Check, std::move(name), {}, {}}; }
ScriptAction Uncheck(std::string name) { return {ActionKind::Uncheck, std::move(name), {}, {}}; }
// The list's name goes to the name slot and the items to the last one: Select({0, 2}, "Names")
// gives the name "Names", no text and the items 0 and 2.
ScriptAction Select(std::vector<int> items, std::string list) {
  return {ActionKind::Select, std::move(list), {}, std::move(items)};
}
ScriptAction Deselect(std::vector<int> items, std::string list) {
  return {ActionKind::Deselect, std::move(list), {}, std::move(items)};
}
// The inner braces make a list of one element: item 3 is stored as {3}, not as three items.
ScriptAction DoubleClick(int item, std::string list) {
  return {ActionKind::DoubleClick, std::move(list), {}, {item}};
}
ScriptAction CloseBox() { return {ActionKind::CloseBox, {}, {}, {}}; }
}  // namespace script

}  // namespace kavrelin::ui
