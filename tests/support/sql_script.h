// Splits an SQL script into statements at ";" outside strings, quoted names
// and comments; blank statements are dropped.
#pragma once

#include <string>
#include <vector>

namespace kavrelin::testing {

std::vector<std::string> SplitSqlScript(const std::string& script);

// `text` as an SQL string literal: in single quotes, each quote doubled.
std::string SqlLiteral(const std::string& text);

}  // namespace kavrelin::testing
