// A subcommand of the kavrelin command: its name, one line of help, and the
// function that runs it with the arguments after the name. The result is the
// process's exit code.
#pragma once

#include <string>
#include <vector>

namespace kavrelin::tools {

using Arguments = std::vector<std::string>;

struct Command {
  const char* name;
  const char* summary;
  int (*run)(const Arguments& arguments);
  bool listed = true;  // in --help; an unlisted one still answers when named
};

// Every subcommand, in the order --help lists them (commands.cpp).
const std::vector<Command>& Commands();

}  // namespace kavrelin::tools
