// The platform's loader under ReportLibrary: a module opened by path and its
// exports found by name. One back end per platform (report_library_posix.cpp
// with dlopen, report_library_win32.cpp with LoadLibraryW).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kavrelin::tools {

class LibraryModule {
 public:
  virtual ~LibraryModule() = default;
  // The export's address, or nullptr when the module has none.
  virtual void* Export(const char* name) = 0;
};

// Opens the module at path. The caller owns the result; destroying it
// unloads the module. Nullptr when the loader refuses, with error set to
// the loader's text.
std::unique_ptr<LibraryModule> OpenLibraryModule(const std::string& path, std::string& error);

// Where the library is looked for when no path is given, in order: beside
// this program, then (Linux) the installed library folder next to the
// program's, then the build tree's boundary/ folder (then, on Linux, the
// system's search path).
std::vector<std::string> DefaultLibraryPaths();

// The folder this program's executable is in (UTF-8, no trailing separator).
std::string ProgramFolder();

}  // namespace kavrelin::tools
