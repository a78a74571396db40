// The store tools need the sqlite3 library, which the Windows build does not
// carry: they run in the Linux build.
#include <cstdio>

#include "tools/store/store_command.h"

namespace kavrelin::tools {

int RunStoreCommand(const Arguments&) {
  std::fprintf(stderr, "kavrelin store: available in the Linux build of kavrelin\n");
  return 2;
}

}  // namespace kavrelin::tools
