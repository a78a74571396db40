/*
 * Turns the arguments of the report and render commands into one checked ReportOptions. The
 * constructor binds each option to a field of Values, mostly as plain text; Parse lets CLI11 fill
 * them, then converts numbers, reads member lists and applies the rules that span several options.
 * Whatever is wrong is thrown as a UsageError, which ParseOrAnswer turns into an exit code, as it
 * does a request for help. The batch flag decides which options exist and whether several members
 * are allowed. The file name helpers at the end serve the same --out rules.
 */
#include "tools/host/report_options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/sys/ascii_case.h"
#include "platform/sys/print_queue.h"
#include "tools/command/command_line.h"
#include "tools/command/exit_codes.h"
#include "tools/host/render_batch.h"

namespace kavrelin::tools {
namespace {

int32_t ParseInteger(const std::string& option, const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that does not fit, so the end is compared too: "12a"
  // is refused, as are " 12" and "+12", while "-5" passes. "3000000000" is beyond int32_t and
  // comes back as an error.
  if (text.empty() || error != std::errc() || rest != end) {
    throw UsageError(option + " needs a whole number, not '" + text + "'");
  }
  return value;
}

// A FIFO or a pipe here is the user's own input (a list made by another
// command, --members <(...)), read as it comes, as any command reads a file
// named on its command line.
std::vector<std::string> ReadMemberList(const std::string& path) {
  // Cleared so that a value left by an earlier call is not reported as the reason.
  errno = 0;
  std::ifstream file(path);
  if (!file)
    throw UsageError("cannot read the member list " + path + ": " +
                     (errno != 0 ? std::strerror(errno) : "it cannot be opened"));
  std::vector<std::string> members;
  // Both ends of a line are trimmed, including the carriage return of a Windows text file: "  123
  // \r" gives "123". The rest of the line is taken as it is, without a check that it is a number.
  for (std::string line; std::getline(file, line);) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    line.erase(0, start);
    // Tested after trimming, so an indented # also starts a comment.
    if (line.empty() || line.front() == '#') continue;
    members.push_back(line);
  }
  return members;
}

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder: "out.d/report" has no extension.
  // Otherwise the result includes the dot and is in lower case, "A.PDF" giving ".pdf".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return sys::LowerAscii(path.substr(dot));
}

void Check(const ReportOptions& options, bool allow_several_members, bool sql_given) {
  if (options.help) return;
  // The members of the list files are already in here, so lists holding only comments end with
  // this message too.
  if (options.members.empty()) throw UsageError("--member is required");
  if (!allow_several_members && options.members.size() > 1) {
    throw UsageError("one --member per report command; use 'kavrelin render' for a list");
  }
  // Passed in as a flag of its own because sql_id is a number and does not show whether it was
  // given.
  if (!sql_given) throw UsageError("--sql is required");
  if (options.item_ids.empty()) throw UsageError("--item is required");
  for (const std::string& out_file : options.out_files) {
    if (!IsPreviewFileName(out_file)) throw UsageError("--out must name a .pdf, .png or .txt file");
  }
}

}  // namespace

const char* AnswersFileHelp() {
  return R"(
The answers file is JSON: one entry per dialog shown, in order, each naming
the form and what the person does in it. Forms: "frm_adressec" (the address
selection: "chk_all", the list "lst_adres" with items counted from 0,
"Tamam", "Kapat") and "Form1" (the manually entered fields "Edit1" to
"Edit10", "Tamam", "Temizle"). Actions: {"select": [0, 2]}, {"check":
"chk_all"}, {"type": "text", "into": "Edit1"}, {"click": "Tamam"},
{"key": "Enter"|"Tab"|"Shift-Tab"|"Space"|"Esc"}, {"double_click": 1},
{"close": true} (the close box). A dialog without an entry is closed by its
close box; message boxes are answered with OK. Example:

  {"showings": [
     {"form": "frm_adressec", "actions": [{"select": [0, 2]}, {"click": "Tamam"}]},
     {"form": "Form1", "actions": [{"type": "2026/77", "into": "Edit1"},
                                   {"click": "Tamam"}]}]}
)";
}

bool IsPreviewFileName(const std::string& path) {
  const std::string extension = Extension(path);
  return extension == ".pdf" || extension == ".png" || extension == ".txt";
}

// What CLI11 writes into. Numbers are kept as text so that ParseInteger can name the option in its
// message and an empty string can mean "not given". The options are bound to these very fields, so
// Parse clears the object in place and must not replace it with a new one.
struct ReportCommandLine::Values {
  std::vector<std::string> members;
  std::vector<std::string> member_files;
  std::string sql;
  std::vector<std::string> items;
  std::string answers_file;
  std::vector<std::string> out_files;
  std::string library_path;
  std::string jobs;
  std::string shard;
  bool resume = false;
  bool print = false;
  std::string printer;
  std::string copies;
  std::string pages;
};

// --print and its companions: each a usage error without --print or with a
// value lp would refuse.
void ReportCommandLine::TakePrintOptions(const Values& values, ReportOptions& options) {
  // Needs out_files to be filled in already, for the check at its end.
  options.print = values.print;
  options.printer = values.printer;
  options.pages = values.pages;
  if (!options.print &&
      (!values.printer.empty() || !values.copies.empty() || !values.pages.empty()))
    throw UsageError("--printer, --copies and --pages go with --print");
  if (!values.copies.empty()) {
    // Converted only when given, so the default in ReportOptions stands otherwise.
    options.copies = ParseInteger("--copies", values.copies);
    if (options.copies < 1 || options.copies > sys::kMostCopies)
      throw UsageError("--copies needs a number from 1 to " + std::to_string(sys::kMostCopies));
  }
  constexpr int kAnyPageCount = 999999;  // checked against the report by the queue
  const std::string wrong_pages = sys::CheckPageRanges(options.pages, kAnyPageCount);
  if (!wrong_pages.empty()) throw UsageError("--pages: " + wrong_pages);
  for (const std::string& out_file : options.out_files) {
    // Printing and --out share one preview file, and that one has to be a PDF.
    if (options.print && Extension(out_file) != ".pdf")
      throw UsageError("--print sends the report as PDF: --out must name a .pdf file with it");
  }
}

ReportCommandLine::ReportCommandLine(std::string command, bool batch)
    : command_(std::move(command)),
      batch_(batch),
      app_(NewCommandLine(command_)),
      values_(std::make_unique<Values>()) {
  // Each occurrence takes exactly one value and the occurrences are collected: "--item 3 --item 5"
  // gives both, whereas in "--item 3 5" the 5 is not taken as an item.
  const auto repeatable = [](CLI::Option* option) {
    option->expected(1)->allow_extra_args(false)->multi_option_policy(
        CLI::MultiOptionPolicy::TakeAll);
  };
  repeatable(app_->add_option("--member", values_->members));
  if (batch_) repeatable(app_->add_option("--members", values_->member_files));
  app_->add_option("--sql", values_->sql);
  repeatable(app_->add_option("--item", values_->items));
  app_->add_option("--answers", values_->answers_file);
  if (batch_) {
    repeatable(app_->add_option("--out", values_->out_files));
    app_->add_option("--jobs", values_->jobs);
    app_->add_option("--shard", values_->shard);
    app_->add_flag("--resume", values_->resume);
  } else {
    app_->add_option("--out", values_->out_files)->expected(1)->allow_extra_args(false);
    app_->add_option("--library", values_->library_path);
    app_->add_flag("--print", values_->print);
    app_->add_option("--printer", values_->printer);
    app_->add_option("--copies", values_->copies);
    app_->add_option("--pages", values_->pages);
  }
}

// Defined here because destroying the unique_ptr needs the complete Values, which only this file
// has.
ReportCommandLine::~ReportCommandLine() = default;

ReportOptions ReportCommandLine::Parse(const Arguments& arguments) {
  *values_ = Values{};
  ReportOptions options;
  // The vector form of CLI11's parse takes its arguments from the back, so "--item 5" has to be
  // handed over as "5", "--item".
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app_->parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // Returned before any rule is applied, so --help works without the required options.
    options.help = true;
    return options;
  } catch (const CLI::ParseError& error) {
    throw UsageError(UsageReason(*app_, error));
  }
  // The order counts, since shards are cut by position in this list: first every --member, then
  // the list files in the order given. Duplicates are kept.
  options.members = values_->members;
  for (const std::string& file : values_->member_files) {
    for (std::string& member : ReadMemberList(file)) options.members.push_back(std::move(member));
  }
  // An empty value, as in --sql=, counts as not given.
  const bool sql_given = !values_->sql.empty();
  if (sql_given) options.sql_id = ParseInteger("--sql", values_->sql);
  for (const std::string& item : values_->items)
    options.item_ids.push_back(ParseInteger("--item", item));
  options.answers_file = values_->answers_file;
  options.out_files = values_->out_files;
  options.library_path = values_->library_path;
  if (!values_->jobs.empty()) {
    options.jobs = ParseInteger("--jobs", values_->jobs);
    if (options.jobs < 1) throw UsageError("--jobs needs a number of processes from 1 up");
  }
  if (!values_->shard.empty()) {
    options.shard = ParseShard(values_->shard);
    // A shard always resumes, and the flag below can only switch resuming on, never off again.
    options.resume = true;
  }
  if (values_->resume) options.resume = true;
  // These two come last because they judge the options as a whole, after the output names and
  // members have been taken over.
  TakePrintOptions(*values_, options);
  Check(options, batch_, sql_given);
  return options;
}

std::optional<int> ReportCommandLine::ParseOrAnswer(const Arguments& arguments, const char* help,
                                                    ReportOptions& options) {
  try {
    // Assigned only when parsing succeeded; after a usage error the caller's options are as they
    // were.
    options = Parse(arguments);
  } catch (const UsageError& error) {
    return UsageFailure(command_, error.what());
  }
  if (options.help) {
    std::fputs(help, stdout);
    std::fputs(AnswersFileHelp(), stdout);
    std::fputs("\n", stdout);
    std::fputs(kExitCodeHelp, stdout);
    return kSuccess;
  }
  // No value means that the command should go on; a value is the exit code to end with at once.
  return std::nullopt;
}

ReportOptions ParseReportOptions(const Arguments& arguments, bool allow_several_members) {
  return ReportCommandLine(allow_several_members ? "render" : "report", allow_several_members)
      .Parse(arguments);
}

std::string PreviewFileFor(const std::string& out_file, bool several, const std::string& member,
                           int32_t item_id) {
  // A single report keeps the name exactly as the user gave it.
  if (!several || out_file.empty()) return out_file;
  const std::string extension = Extension(out_file);
  // Extension changes case but not length, so its size still marks where the stem ends: "R.PDF"
  // splits into "R" and ".pdf".
  const std::string stem = out_file.substr(0, out_file.size() - extension.size());
  // A member number from a list file names a file: nothing in it may lead
  // elsewhere than beside the base file.
  std::string safe_member = member;
  for (char& character : safe_member) {
    if (!std::isalnum(static_cast<unsigned char>(character))) character = '_';
  }
  // With "out/r.pdf", member "12/3" and item 7 this gives "out/r-12_3-7.pdf".
  return stem + "-" + safe_member + "-" + std::to_string(item_id) + extension;
}

}  // namespace kavrelin::tools
