// The store tools need the sqlite3 library, which the Windows build does not
// carry: they run in the Linux build.
#include <cstdio>

#include "tools/store/store_command.h"

namespace kavrelin::tools {

const bool kStoreCommandInThisBuild = false;

int RunStoreCommand(const Arguments&) {
  std::fprintf(stderr,
               "kavrelin store: the demo store is built by the Linux build of kavrelin "
               "(kavrelin store init DIR); its folder of .db files serves Windows too, through "
               "the SQLite ODBC driver (README.txt)\n");
  return 2;
}

}  // namespace kavrelin::tools
