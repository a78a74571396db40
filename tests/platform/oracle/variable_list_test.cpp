/*
 * Checks a VariableList from declaration to value: names are normalised on the way in, values are
 * set by index or by name, and text is converted to suit the declared type. Failures are compared
 * by their exact message.
 */
#include "platform/oracle/variable_list.h"

#include <gtest/gtest.h>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"

namespace kavrelin::oracle {
namespace {

// Returns the message of the OracleError that the action throws. An action that throws nothing
// yields "(no error)", so a missing error shows up as a text mismatch; other exception types pass
// through and fail the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OracleError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(VariableListTest, NormalisesNamesAndReplacesANamesakeInItsPlace) {
  VariableList variables;
  variables.Declare("kurumno", VariableType::Integer);
  variables.Declare(":ItemId", VariableType::String);
  variables.Declare(":KURUMNO", VariableType::String);
  // Three declarations leave two entries: :KURUMNO matches the earlier kurumno, so it takes over
  // index 0 and changes its type from Integer to String, while :ITEMID keeps index 1.
  ASSERT_EQ(variables.Count(), 2);
  EXPECT_EQ(variables.At(0).name, ":KURUMNO");
  EXPECT_EQ(variables.At(0).type, VariableType::String);
  EXPECT_EQ(variables.At(1).name, ":ITEMID");
  variables.Set("itemid", "42");
  variables.Set(":ITEMID", "43");
  EXPECT_EQ(variables.Find("ItemId")->text, "43");
}

TEST(VariableListTest, ConvertsTextForIntegerVariables) {
  VariableList variables;
  variables.Declare("n", VariableType::Integer);
  // Blanks around the number are accepted, and the converted value lands in the integer field.
  variables.Set(0, " -17 ");
  EXPECT_EQ(variables.At(0).integer, -17);
  variables.Set("N", 2147483647);
  EXPECT_EQ(variables.At(0).integer, 2147483647);
}

TEST(VariableListTest, EveryErrorCarriesItsText) {
  VariableList variables;
  variables.Declare("kurumno", VariableType::Integer);
  EXPECT_EQ(ErrorOf([&] { variables.Declare("", VariableType::String); }),
            "You cannot declare a variable with an empty name");
  EXPECT_EQ(ErrorOf([&] { variables.Declare(":", VariableType::String); }),
            "You cannot declare a variable with an empty name");
  // One variable is declared, so 0 is the sole valid index; the two refused declarations above
  // added nothing.
  EXPECT_EQ(ErrorOf([&] { variables.Set(1, "1"); }), "Variable 1 not declared");
  EXPECT_EQ(ErrorOf([&] { variables.Set(-1, 1); }), "Variable -1 not declared");
  EXPECT_EQ(ErrorOf([&] { VariableList().Set(0, "1"); }), "Variable 0 not declared");
  // Setting an unknown name does not declare it, and the message shows the normalised form, not
  // the caller's spelling.
  EXPECT_EQ(ErrorOf([&] { variables.Set("itemid", "1"); }), "Variable :ITEMID not declared");
  EXPECT_EQ(ErrorOf([&] { variables.Set(":sqlid", 1); }), "Variable :SQLID not declared");
  // In order: a trailing letter, no text, a fraction, a value beyond the 32-bit limit of
  // 2147483647, a doubled sign, and a sign without digits.
  for (const char* text : {"12a", "", "1.5", "99999999999", "--1", "+"}) {
    EXPECT_EQ(ErrorOf([&] { variables.Set("kurumno", text); }),
              "Variant conversion error for variable :KURUMNO")
        << text;
  }
}

}  // namespace
}  // namespace kavrelin::oracle
