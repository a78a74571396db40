// The options of the report and render subcommands: who the report is for,
// which stored query and items, and how the dialogs and the preview are
// answered when nobody sits at a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/command.h"

namespace kavrelin::tools {

// The exit codes of both subcommands.
constexpr int kLoggedOn = 0;
constexpr int kLogonFailed = 1;
constexpr int kUsage = 2;
// render: the logon succeeded, but some report could not be made or written.
constexpr int kReportsFailed = 3;

// A share of a render batch: shard index of count (index from 1).
struct Shard {
  int index = 1;
  int count = 1;
};

// A command line that cannot be used; the text says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ReportOptions {
  std::vector<std::string> members;  // member numbers, in order
  int32_t sql_id = 0;
  std::vector<int32_t> item_ids;
  std::string answers_file;            // scripted dialogs; empty: a terminal or nothing
  std::vector<std::string> out_files;  // .pdf, .png or .txt; repeatable in render
  std::string library_path;            // report only; empty: beside the program
  int jobs = 1;                        // render: worker processes
  Shard shard;                         // render: this run's share of the members
  bool resume = false;                 // render: skip reports already written
  bool help = false;
};

// Parses the arguments after the subcommand's name. In batch form (render)
// --members FILE (one member number a line; blank lines and lines starting
// with # skipped) and several --member and --out are accepted; otherwise
// (report) --library. Throws UsageError.
ReportOptions ParseReportOptions(const Arguments& arguments, bool allow_several_members);

// ParseReportOptions for the subcommand command ("report", "render") whose
// --help text is help. A wrong command line (the reason and help on standard
// error, kUsage) and --help (help and the answers file's, on standard output,
// 0) are answered here: the result is then the exit code to end with, and
// nullopt when the command goes on with options.
std::optional<int> ParseOrAnswer(const Arguments& arguments, bool allow_several_members,
                                 const char* command, const char* help, ReportOptions& options);

// The file a preview goes to when a batch writes several: the base file when
// there is one report, else "<stem>-<member>-<item><extension>".
std::string PreviewFileFor(const std::string& out_file, bool several, const std::string& member,
                           int32_t item_id);

// The part of --help that describes the answers file.
const char* AnswersFileHelp();

// The file types --out accepts.
bool IsPreviewFileName(const std::string& path);

}  // namespace kavrelin::tools
