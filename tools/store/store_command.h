// The store, template and config subcommands of the kavrelin command.
#pragma once

#include "tools/command/command.h"

namespace kavrelin::tools {

// kavrelin store init DIR: builds the demo report store (one SQLite file per
// schema) and prints the ODBC data source entry. Linux only.
int RunStoreCommand(const Arguments& arguments);
// Whether this build has the store tools (the Windows build has not: it
// leaves store out of its help, and says where it is when named).
extern const bool kStoreCommandInThisBuild;
// kavrelin template import|export|check: a template between a file and
// rb_item, and its check against the fields the store really returns.
int RunTemplateCommand(const Arguments& arguments);
// kavrelin config: writes the report account settings (Windows: the
// library's registry key with a DPAPI-protected password; Linux: an
// owner-only settings file).
int RunConfigCommand(const Arguments& arguments);

}  // namespace kavrelin::tools
