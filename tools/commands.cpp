// The table of subcommands. Each subcommand lives in a file of its own and
// adds one line here.
#include "tools/command/command.h"
#include "tools/designer/designer_command.h"
#include "tools/host/report_command.h"
#include "tools/store/store_command.h"

namespace kavrelin::tools {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"report", "one member's reports through the loaded library, as the host runs them",
       RunReportCommand},
      {"render", "reports for one or many members in this process (batch jobs)", RunRenderCommand},
      {"store", "builds the demo report store (store init DIR)", RunStoreCommand,
       kStoreCommandInThisBuild},
      {"template", "moves a template between a file and rb_item, or checks it", RunTemplateCommand},
      {"config", "writes the report account settings", RunConfigCommand},
      {"designer", "the report designer in the browser, on the store's data", RunDesignerCommand},
  };
  return commands;
}

}  // namespace kavrelin::tools
