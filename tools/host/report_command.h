// The report and render subcommands of the kavrelin command.
#pragma once

#include "tools/command/command.h"

namespace kavrelin::tools {

// kavrelin report: the host's own flow through the library loaded at run
// time. Exit code 0 when the logon succeeded, 1 when not, 2 for usage.
int RunReportCommand(const Arguments& arguments);
// kavrelin render: the same flow in this process, for batches of members.
int RunRenderCommand(const Arguments& arguments);

// The environment through which this command tells a library it loads how
// to show its dialogs, message boxes and preview (read when the library
// first needs its toolkit): KAVRELIN_TOOLKIT, KAVRELIN_ANSWERS,
// KAVRELIN_PREVIEW_OUT.
void SetLibraryEnvironment(const char* name, const std::string& value);

}  // namespace kavrelin::tools
