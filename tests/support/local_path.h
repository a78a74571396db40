// Paths in the test fixtures are Unix paths, because the ODBC driver
// manager and the SQLite driver read them on the Unix side, under Wine too.
// LocalPath turns one into a path this program can open: itself natively,
// Wine's DOS name (Z:\...) in a Win32 program.
#pragma once

#include <filesystem>
#include <string>

namespace kavrelin::testing {

std::filesystem::path LocalPath(const std::string& unix_path);

// An environment variable as the Unix side sees it ("" when unset). Under
// Wine the Unix environment was copied into the Windows one at start.
std::string UnixEnvironment(const char* name);

}  // namespace kavrelin::testing
