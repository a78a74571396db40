// Splits an SQL script into statements at ";" outside strings, quoted names
// and comments; blank statements are dropped.
#pragma once

#include <string>
#include <vector>

namespace kavrelin::testing {

std::vector<std::string> SplitSqlScript(const std::string& script);

}  // namespace kavrelin::testing
