// The platform half of the diagnostic sink (diagnostic_log_*.cpp).
#pragma once

#include <fstream>
#include <string>

namespace kavrelin::sys {

// Writes one line to the debugger or stderr.
void WriteDiagnosticToPlatform(const std::string& line);
// Opens the log file for appending (the UTF-8 path converted as needed).
std::ofstream OpenDiagnosticFile(const std::string& path);

}  // namespace kavrelin::sys
