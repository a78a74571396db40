// Line editing at a caret, as terminal edits and prompts do it, with the
// pre-selected text that the first key replaces.
#include "platform/ui/line_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace kavrelin::ui {
namespace {

using K = LineEdit::Key;

// is_key decides which of the other two members counts; the unused one holds a filler.
struct Input {
  bool is_key;
  K key;
  char32_t character;
};
Input Press(K key) { return {true, key, 0}; }
// K::End is only the filler here and is not applied.
Input Type(char32_t character) { return {false, K::End, character}; }

// selected means that the whole start text is selected at first. caret counts characters, not
// bytes: "Şu" takes three bytes, but its caret is 2.
struct EditCase {
  const char* name;
  const char* start;
  bool selected;
  std::vector<Input> inputs;
  const char* text;
  std::size_t caret;
};

TEST(LineEditTest, KeysAtTheCaretAndTheSelectionTheyReplace) {
  // Without a selection the caret starts at the end. In "İzir" it goes from 4 to 2 by two Lefts,
  // the m goes in there, and it ends at 3.
  const std::vector<EditCase> cases = {
      {"typing replaces a selection", "<FindText>", true, {Type(U'Ş'), Type(U'u')}, "Şu", 2},
      {"Backspace deletes a selection", "<FindText>", true, {Press(K::Backspace)}, "", 0},
      {"a moving key keeps the text",
       "istanbul",
       true,
       {Press(K::Home), Type(U'İ')},
       "İistanbul",
       1},
      {"Right ends a selection at its end", "ab", true, {Press(K::Right), Type(U'c')}, "abc", 3},
      {"insert in the middle",
       "İzir",
       false,
       {Press(K::Left), Press(K::Left), Type(U'm')},
       "İzmir",
       3},
      {"Delete at the caret, nothing past the end",
       "ğüş",
       false,
       {Press(K::Home), Press(K::Delete), Press(K::End), Press(K::Delete)},
       "üş",
       2},
      {"Backspace at the start does nothing",
       "ab",
       false,
       {Press(K::Home), Press(K::Backspace)},
       "ab",
       0},
      {"Ctrl-U clears", "yanlış", false, {Press(K::ClearLine), Type(U'x')}, "x", 1},
  };
  for (const EditCase& edit_case : cases) {
    LineEdit line(edit_case.start, std::string::npos, edit_case.selected);
    for (const Input& input : edit_case.inputs) {
      if (input.is_key) {
        line.Apply(input.key);
      } else {
        line.Type(input.character);
      }
    }
    EXPECT_EQ(line.Text(), edit_case.text) << edit_case.name;
    EXPECT_EQ(line.Caret(), edit_case.caret) << edit_case.name;
    // Each row sends at least one input, and even a key that only moves the caret ends the
    // selection.
    EXPECT_FALSE(line.Selected()) << edit_case.name;
  }
}

// An edit's key press goes in at its caret; a caret at the end stays there.
TEST(LineEditTest, EditKeyPressUsesTheCaret) {
  Edit edit("Edit1");
  edit.Text = "Kadıköy";
  edit.KeyPress(U'!');
  EXPECT_EQ(edit.Text, "Kadıköy!");
  // -1 stands for a caret at the end, and typing there leaves it at -1 rather than a fixed
  // position.
  EXPECT_EQ(edit.SelStart, -1);
  edit.SelStart = 0;
  edit.KeyPress(U'>');
  // 8 is the Backspace character: it removes the ">" just typed and takes the caret back to 0, so
  // "[" goes in at the start and leaves it at 1.
  edit.KeyPress(8);
  edit.KeyPress(U'[');
  EXPECT_EQ(edit.Text, "[Kadıköy!");
  EXPECT_EQ(edit.SelStart, 1);
  // The text now has exactly 9 characters, so the next key is dropped.
  edit.MaxLength = 9;
  edit.KeyPress(U'x');
  EXPECT_EQ(edit.Text, "[Kadıköy!") << "full at MaxLength characters";
}

}  // namespace
}  // namespace kavrelin::ui
