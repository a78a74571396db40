// kavrelin designer: the report designer in the browser (tools/designer).
#pragma once

#include "tools/command/command.h"

namespace kavrelin::tools {

// kavrelin designer [FILE | --item ID] [--dsn NAME] [--member N] [--sql ID] [--port P] [--open]
int RunDesignerCommand(const Arguments& arguments);

}  // namespace kavrelin::tools
