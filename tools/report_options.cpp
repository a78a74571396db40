/*
 * Turns the words after a subcommand into ReportOptions and answers command lines that end there.
 * ParseOrAnswer calls ParseReportOptions, which reads the words from left to right and hands the
 * result to Check only after the last one, because what is required can be judged only on the
 * whole line. The flag allow_several_members selects the grammar throughout: true for render,
 * false for report. Errors travel as UsageError up to ParseOrAnswer, which prints them and returns
 * an exit code. The --out check and PreviewFileFor share Extension, so both split a file name at
 * the same place.
 */
#include "tools/report_options.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "platform/sys/ascii_case.h"
#include "tools/render_batch.h"

namespace kavrelin::tools {
namespace {

// The whole text must be one decimal int32_t. "-5" passes; "12x" fails because rest stops at the
// x, "+5" and " 5" because from_chars takes neither a plus sign nor a blank, and 3000000000
// because it is out of range.
int32_t ParseInteger(const std::string& option, const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || rest != end) {
    throw UsageError(option + " needs a whole number, not '" + text + "'");
  }
  return value;
}

std::vector<std::string> ReadMemberList(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw UsageError("cannot read the member list " + path);
  std::vector<std::string> members;
  // Trimming the end also removes the carriage return that a file with Windows line ends leaves on
  // each line. The casts to unsigned char are needed because isspace is undefined for negative
  // char values, which UTF-8 bytes can be.
  for (std::string line; std::getline(file, line);) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    line.erase(0, start);
    // Tested after trimming, so an indented # also starts a comment. A # later in the line does
    // not: "12 # x" is kept whole as a member.
    if (line.empty() || line.front() == '#') continue;
    members.push_back(line);
  }
  return members;
}

// Returns the extension with its dot, in lower case, or nothing. A dot before the last slash
// belongs to a folder: in "out.d/report" the dot is at 3 and the slash at 5, so there is no
// extension.
std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return sys::LowerAscii(path.substr(dot));
}

void Check(const ReportOptions& options, bool allow_several_members, bool sql_given) {
  // Help needs no other option, so this comes before the required ones are checked.
  if (options.help) return;
  if (options.members.empty()) throw UsageError("--member is required");
  if (!allow_several_members && options.members.size() > 1) {
    throw UsageError("one --member per report command; use 'kavrelin render' for a list");
  }
  // A separate flag is needed because sql_id is 0 by default, which cannot be told apart from a
  // given "--sql 0".
  if (!sql_given) throw UsageError("--sql is required");
  if (options.item_ids.empty()) throw UsageError("--item is required");
  if (!allow_several_members && options.out_files.size() > 1)
    throw UsageError("one --out per report command");
  for (const std::string& out_file : options.out_files) {
    if (!IsPreviewFileName(out_file)) throw UsageError("--out must name a .pdf, .png or .txt file");
  }
}

}  // namespace

const char* AnswersFileHelp() {
  // The text starts with a line break, which sets it off from the command help printed before it.
  // A closing parenthesis followed directly by a double quote would end the raw string, so the
  // text must not contain that pair.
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

ReportOptions ParseReportOptions(const Arguments& arguments, bool allow_several_members) {
  ReportOptions options;
  bool sql_given = false;
  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string& option = arguments[index];
    if (option == "--help" || option == "-h") {
      // Parsing goes on after --help, so a bad option later on the line is still reported as an
      // error instead of the help being shown.
      options.help = true;
      continue;
    }
    if (option == "--resume" && allow_several_members) {
      options.resume = true;
      continue;
    }
    // Options without a value have been handled above; whatever gets here takes the next word. An
    // unknown option in last place also ends here, hence the double wording.
    if (index + 1 >= arguments.size())
      throw UsageError("unknown option or missing value: " + option);
    // The next word is the value whatever it looks like, which lets "--item -5" through to
    // ParseInteger.
    const std::string& value = arguments[++index];
    if (option == "--member") {
      options.members.push_back(value);
    } else if (option == "--members" && allow_several_members) {
      // Appends, so --member and --members can be mixed and the members keep the order of the
      // command line.
      for (std::string& member : ReadMemberList(value))
        options.members.push_back(std::move(member));
    } else if (option == "--sql") {
      options.sql_id = ParseInteger(option, value);
      sql_given = true;
    } else if (option == "--item") {
      options.item_ids.push_back(ParseInteger(option, value));
    } else if (option == "--answers") {
      options.answers_file = value;
    } else if (option == "--out") {
      options.out_files.push_back(value);
    } else if (option == "--jobs" && allow_several_members) {
      options.jobs = ParseInteger(option, value);
      if (options.jobs < 1) throw UsageError("--jobs needs a number of processes from 1 up");
    } else if (option == "--shard" && allow_several_members) {
      options.shard = ParseShard(value);
      // A shard run skips reports already written even when --resume is not given.
      options.resume = true;
    } else if (option == "--library" && !allow_several_members) {
      options.library_path = value;
    } else {
      // Also reached by an option of the other subcommand, such as "--jobs 4" under report,
      // because its branch tests allow_several_members too.
      throw UsageError("unknown option: " + option);
    }
  }
  Check(options, allow_several_members, sql_given);
  return options;
}

// With several reports, "out/r.PDF", member "12/3" and item 7 give "out/r-12_3-7.pdf": the stem is
// "out/r", the slash in the member becomes an underscore and the extension comes back in lower
// case. With one report the name is returned untouched.
std::string PreviewFileFor(const std::string& out_file, bool several, const std::string& member,
                           int32_t item_id) {
  if (!several || out_file.empty()) return out_file;
  const std::string extension = Extension(out_file);
  // Counts on Extension returning as many characters as the name ends with; changing the case
  // keeps that length.
  const std::string stem = out_file.substr(0, out_file.size() - extension.size());
  // A member number from a list file names a file: nothing in it may lead
  // elsewhere than beside the base file.
  std::string safe_member = member;
  for (char& character : safe_member) {
    if (!std::isalnum(static_cast<unsigned char>(character))) character = '_';
  }
  return stem + "-" + safe_member + "-" + std::to_string(item_id) + extension;
}

std::optional<int> ParseOrAnswer(const Arguments& arguments, bool allow_several_members,
                                 const char* command, const char* help, ReportOptions& options) {
  try {
    // Assigned only when parsing succeeds; after a UsageError the caller's options are as they
    // were.
    options = ParseReportOptions(arguments, allow_several_members);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "kavrelin %s: %s\n\n%s", command, error.what(), help);
    return kUsage;
  }
  if (options.help) {
    std::fputs(help, stdout);
    std::fputs(AnswersFileHelp(), stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace kavrelin::tools
