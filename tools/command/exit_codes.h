// The exit codes of every kavrelin subcommand, one table for all of them
// (README "Exit codes", and "kavrelin --help"). A run that fails in more
// than one way ends with the highest code that applies.
#pragma once

namespace kavrelin::tools {

constexpr int kSuccess = 0;
// The library could not be loaded, or the logon failed (the reason is in
// the diagnostic log).
constexpr int kLogonFailed = 1;
// A wrong command line, or a file it names that cannot be used (an answers
// file, a member list).
constexpr int kUsage = 2;
// A report was not produced (no rows, an unknown query or item, an error of
// the run); the messages say why.
constexpr int kReportNotProduced = 3;
// An output file could not be written (nothing is left at its path), or a
// print queue refused a report.
constexpr int kOutputNotWritten = 4;
// A store, template or settings operation failed, or template check found
// that a template does not fit the store.
constexpr int kFailed = 5;

// The lines of --help that list the codes.
inline constexpr const char* kExitCodeHelp =
    "exit codes:\n"
    "  0  done\n"
    "  1  the library could not be loaded, or the logon failed\n"
    "  2  a wrong command line, or a file it names that cannot be used\n"
    "  3  a report was not produced\n"
    "  4  an output file was not written, or a print queue refused a report\n"
    "  5  a store, template or settings operation failed\n";

}  // namespace kavrelin::tools
