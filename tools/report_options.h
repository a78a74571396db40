// The options of the report and render subcommands: who the report is for,
// which stored query and items, and how the dialogs and the preview are
// answered when nobody sits at a terminal.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/command.h"

namespace kavrelin::tools {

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
  bool help = false;
};

// Parses the arguments after the subcommand's name. In batch form (render)
// --members FILE (one member number a line; blank lines and lines starting
// with # skipped) and several --member and --out are accepted; otherwise
// (report) --library. Throws UsageError.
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
