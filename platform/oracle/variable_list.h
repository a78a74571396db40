// VariableList: the declared bind variables of a dataset. Names are kept
// normalised (upper case, colon first); values are held in the declared
// type, converted when they are set.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavrelin::oracle {

enum class VariableType;

struct Variable {
  std::string name;  // ":KURUMNO"
  VariableType type;
  std::optional<std::string> text;  // String variables
  std::optional<int> integer;       // Integer variables
};

// Upper-cased, colon-prefixed; "" stays "".
std::string NormaliseVariableName(const std::string& name);

class VariableList {
 public:
  void Clear() { variables_.clear(); }
  // Throws "You cannot declare a variable with an empty name". A namesake is
  // replaced in its position (its value is dropped).
  void Declare(const std::string& name, VariableType type);
  // Throw "Variable <position> not declared", "Variable :X not declared" or
  // "Variant conversion error for variable :X".
  void Set(int position, const std::string& value);
  void Set(const std::string& name, const std::string& value);
  void Set(int position, int value);
  void Set(const std::string& name, int value);

  int Count() const { return static_cast<int>(variables_.size()); }
  const Variable& At(int position) const;
  // By name, case and colon ignored; null when not declared.
  const Variable* Find(const std::string& name) const;

 private:
  Variable& ByPosition(int position);
  Variable& ByName(const std::string& name);
  static void Assign(Variable& variable, const std::string& value);

  std::vector<Variable> variables_;
};

}  // namespace kavrelin::oracle
