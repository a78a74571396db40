/*
 * Holds a dataset's variables in order of declaration and finds them by position or by name. Names
 * are brought to one form before they are stored or compared, and the setters all end in Assign,
 * which converts the value to the declared type. A variable must be declared before it is set.
 */
#include "platform/oracle/variable_list.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/sql_lexer.h"
#include "platform/sys/ascii_case.h"

namespace kavrelin::oracle {
namespace {

// Decimal integer text, blanks around it allowed, within 32 bits.
std::optional<int> ParseInteger(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  size_t end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return std::nullopt;
  std::string digits = text.substr(begin, end - begin + 1);
  size_t first_digit = (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
  if (first_digit == digits.size()) return std::nullopt;
  // Checked by hand because strtoll stops at the first other character and would take "12x" as 12.
  for (size_t index = first_digit; index < digits.size(); ++index) {
    if (digits[index] < '0' || digits[index] > '9') return std::nullopt;
  }
  // strtoll leaves errno alone on success, so an old ERANGE would refuse a good number.
  errno = 0;
  long long value = std::strtoll(digits.c_str(), nullptr, 10);
  // 2147483648 fits long long but not int, so the range is tested as well as ERANGE.
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::string NormaliseVariableName(const std::string& name) {
  if (name.empty()) return name;
  std::string upper = sys::UpperAscii(name);
  // "kurumno" and ":KurumNo" both become ":KURUMNO".
  return upper[0] == ':' ? upper : ":" + upper;
}

void VariableList::Declare(const std::string& name, VariableType type) {
  std::string normalised = NormaliseVariableName(name);
  if (normalised.empty() || normalised == ":") {
    throw OracleError("You cannot declare a variable with an empty name");
  }
  Variable variable{normalised, type, std::nullopt, std::nullopt};
  for (Variable& existing : variables_) {
    if (existing.name == normalised) {
      // Declaring a name again keeps its position but replaces its type and drops the value it
      // had.
      existing = variable;
      return;
    }
  }
  variables_.push_back(variable);
}

const Variable& VariableList::At(int position) const {
  // The cast only shares the range check; ByPosition itself changes nothing.
  return const_cast<VariableList*>(this)->ByPosition(position);
}

const Variable* VariableList::Find(const std::string& name) const {
  std::string normalised = NormaliseVariableName(name);
  for (const Variable& variable : variables_) {
    if (variable.name == normalised) return &variable;
  }
  return nullptr;
}

Variable& VariableList::ByPosition(int position) {
  if (position < 0 || position >= Count()) {
    throw OracleError("Variable " + std::to_string(position) + " not declared");
  }
  return variables_[static_cast<size_t>(position)];
}

Variable& VariableList::ByName(const std::string& name) {
  const Variable* found = Find(name);
  if (found == nullptr)
    throw OracleError("Variable " + NormaliseVariableName(name) + " not declared");
  // Casting const away is sound here: this method is not const, so the element found is not
  // either.
  return const_cast<Variable&>(*found);
}

void VariableList::Assign(Variable& variable, const std::string& value) {
  if (variable.type == VariableType::Integer) {
    std::optional<int> number = ParseInteger(value);
    // Thrown before the assignment, so a refused text leaves the earlier value in place.
    if (!number) throw OracleError("Variant conversion error for variable " + variable.name);
    variable.integer = number;
  } else {
    variable.text = value;
  }
}

void VariableList::Set(int position, const std::string& value) {
  Assign(ByPosition(position), value);
}
void VariableList::Set(const std::string& name, const std::string& value) {
  Assign(ByName(name), value);
}
void VariableList::Set(int position, int value) {
  // Passing the number as text lets one Assign serve both kinds: 42 is parsed back for an Integer
  // variable and kept as "42" for others.
  Assign(ByPosition(position), std::to_string(value));
}
void VariableList::Set(const std::string& name, int value) {
  Assign(ByName(name), std::to_string(value));
}

}  // namespace kavrelin::oracle
