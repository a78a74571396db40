// The store-folder template tools need the sqlite3 library, which the
// Windows build does not carry: they run in the Linux build. new and
// preview work through the library's own logon and run here too.
#include <cstdio>

#include "tools/store_command.h"
#include "tools/template_authoring.h"

namespace kavrelin::tools {

int RunTemplateCommand(const Arguments& arguments) {
  if (!arguments.empty() && arguments[0] == "new")
    return RunTemplateNew(Arguments(arguments.begin() + 1, arguments.end()));
  if (!arguments.empty() && arguments[0] == "fields")
    return RunTemplateFields(Arguments(arguments.begin() + 1, arguments.end()));
  if (!arguments.empty() && arguments[0] == "preview")
    return RunTemplatePreview(Arguments(arguments.begin() + 1, arguments.end()));
  std::fprintf(stderr,
               "kavrelin template: export, import and check are in the Linux build of kavrelin\n");
  return 2;
}

}  // namespace kavrelin::tools
