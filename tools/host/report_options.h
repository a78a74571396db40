// The options of the report and render subcommands: who the report is for,
// which stored query and items, and how the dialogs and the preview are
// answered when nobody sits at a terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/command/command.h"

namespace CLI {
class App;
}

namespace kavrelin::tools {

// A share of a render batch: shard index of count (index from 1).
struct Shard {
  int index = 1;
  int count = 1;
};

// A command line that cannot be used; the text says why, in one line.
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
  bool print = false;                  // report: each report to a print queue, no preview
  std::string printer;                 // report --print: the queue; empty: the default
  int copies = 1;                      // report --print
  std::string pages;                   // report --print: "1-2,4"; empty: every page
  bool help = false;
};

// The command line of report (one member, --library) or render (batch:
// several --member, --members FILE with one member number a line, blank
// lines and lines starting with # skipped, several --out, --jobs N,
// --shard K/N, --resume). A file that adds
// options of its own (render's worker options) adds them to App() before
// Parse.
class ReportCommandLine {
 public:
  ReportCommandLine(std::string command, bool batch);
  ~ReportCommandLine();
  ReportCommandLine(const ReportCommandLine&) = delete;
  ReportCommandLine& operator=(const ReportCommandLine&) = delete;

  CLI::App& App() { return *app_; }
  // Parses and checks; throws UsageError. --help sets options.help.
  ReportOptions Parse(const Arguments& arguments);
  // Parse, with a wrong command line (one line on standard error, kUsage)
  // and --help (help and the answers file's, on standard output, 0)
  // answered here: the result is then the exit code to end with, and
  // nullopt when the command goes on with options.
  std::optional<int> ParseOrAnswer(const Arguments& arguments, const char* help,
                                   ReportOptions& options);

 private:
  struct Values;
  static void TakePrintOptions(const Values& values, ReportOptions& options);
  std::string command_;
  bool batch_;
  std::unique_ptr<CLI::App> app_;
  std::unique_ptr<Values> values_;
};

// ReportCommandLine(batch).Parse(arguments); throws UsageError.
ReportOptions ParseReportOptions(const Arguments& arguments, bool allow_several_members);

// The file a preview goes to when a batch writes several: the base file when
// there is one report, else "<stem>-<member>-<item><extension>".
std::string PreviewFileFor(const std::string& out_file, bool several, const std::string& member,
                           int32_t item_id);

// The part of --help that describes the answers file.
const char* AnswersFileHelp();

// The file types --out accepts.
bool IsPreviewFileName(const std::string& path);

}  // namespace kavrelin::tools
