// The template tools need the sqlite3 library, which the Windows build does
// not carry: they run in the Linux build.
#include <cstdio>

#include "tools/store_command.h"

namespace kavrelin::tools {

int RunTemplateCommand(const Arguments&) {
  std::fprintf(stderr, "kavrelin template: available in the Linux build of kavrelin\n");
  return 2;
}

}  // namespace kavrelin::tools
