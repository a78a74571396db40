// The table of subcommands. Each subcommand lives in a file of its own and
// adds one line here.
#include "tools/command.h"

namespace kavrelin::tools {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
  };
  return commands;
}

}  // namespace kavrelin::tools
