// kavrelin report: loads the report library as the membership host does,
// logs on with Connectrpr, runs raporla for each item and ends with Kapat.
#include "tools/report_command.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/ui/toolkit_scripted.h"
#include "tools/report_library.h"
#include "tools/report_options.h"
#include "tools/report_terminal.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kHelp = R"(usage: kavrelin report --member N --sql S --item I [--item I ...]
                       [--answers FILE] [--out FILE] [--library PATH]

Loads the report library (libkavrelin.so / Kavrelin.dll) at run time, as the
membership host does, calls Connectrpr, then raporla(N, S, I) for each item,
then Kapat. The exit code is 0 when the logon succeeded, 1 when it failed
(the reason is in the diagnostic log), 2 for a wrong command line.

  --member N      the member number (KURUMNO), passed as the host passes it
  --sql S         the id of the stored query (rapor.rb_sql.SQLID)
  --item I        the id of a report item (rb_item.ITEM_ID); repeatable
  --answers FILE  answers the dialogs and message boxes from FILE (JSON,
                  below): the addresses to pick, chk_all, the field texts,
                  "Tamam" or the close box. Without it the dialogs and the
                  preview are shown in the terminal (on Windows in their
                  windows), or, headless, every dialog is closed unanswered.
  --out FILE      writes each preview to FILE (.pdf, .png or .txt); with
                  several items, "%d" in FILE is the preview's number (added
                  before the extension when missing)
  --library PATH  the library to load (default: beside this program)

The library learns these choices from the environment, read when it first
shows something: KAVRELIN_TOOLKIT (console or scripted), KAVRELIN_ANSWERS,
KAVRELIN_PREVIEW_OUT. The configuration is the library's own: the registry
(KAVRELIN_REGISTRY, a .reg file, on Linux) and the report account settings.
)";

// Several previews to one file name: number them.
std::string NumberedPreviewPath(const std::string& out_file, size_t report_count) {
  // Three items and "out.pdf" give "out-%d.pdf"; a name that already holds "%d", or a single item,
  // is left as it is. Otherwise the name must contain a dot, because substr throws when
  // find_last_of returns npos.
  if (report_count < 2 || out_file.find("%d") != std::string::npos) return out_file;
  const size_t dot = out_file.find_last_of('.');
  return out_file.substr(0, dot) + "-%d" + out_file.substr(dot);
}

// Passes the choices on through environment variables, so it has to run before the library is
// loaded. An answers file wins even at a terminal; without one, a terminal gets the console
// toolkit and anything else the scripted one, with no answers set here.
void ChooseToolkit(const ReportOptions& options) {
  if (!options.answers_file.empty()) {
    SetLibraryEnvironment("KAVRELIN_TOOLKIT", "scripted");
    SetLibraryEnvironment("KAVRELIN_ANSWERS", options.answers_file);
  } else if (IsInteractiveTerminal()) {
    SetLibraryEnvironment("KAVRELIN_TOOLKIT", "console");
  } else {
    SetLibraryEnvironment("KAVRELIN_TOOLKIT", "scripted");
  }
  if (!options.out_files.empty()) {
    // Only the first output file is passed on, and the number of items stands for the number of
    // previews expected.
    SetLibraryEnvironment("KAVRELIN_PREVIEW_OUT",
                          NumberedPreviewPath(options.out_files.front(), options.item_ids.size()));
  }
}

// Keeps the order the library is driven in: Connectrpr, one raporla for each item, then Kapat,
// which is also called when the logon fails.
int RunReports(ReportLibrary& library, const ReportOptions& options) {
  if (library.Connectrpr() != 1) {
    std::fprintf(stderr, "kavrelin report: the logon failed\n");
    library.Kapat();
    return kLogonFailed;
  }
  // Needs at least one member, since front() on an empty vector is undefined; further members
  // would be ignored.
  const std::string& member = options.members.front();
  for (const int32_t item_id : options.item_ids) {
    library.raporla(member.c_str(), options.sql_id, item_id);
  }
  library.Kapat();
  // Reflects the logon alone; nothing raporla does is examined here.
  return kLoggedOn;
}

}  // namespace

// Goes from parsing to checking the answers file, choosing the toolkit and loading the library, in
// that order. A bad command line or answers file therefore ends the run before anything is loaded.
int RunReportCommand(const Arguments& arguments) {
  ReportOptions options;
  if (const auto answered = ParseOrAnswer(arguments, false, "report", kHelp, options)) {
    return *answered;
  }
  // The loaded answers are discarded, as this is only a check. The library gets the path through
  // KAVRELIN_ANSWERS.
  try {
    // The library would only log a bad answers file; say so here instead.
    if (!options.answers_file.empty()) ui::LoadAnswersFile(options.answers_file);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin report: %s\n", error.what());
    return kUsage;
  }
  ChooseToolkit(options);
  try {
    // Held in a local variable so that it outlives the calls RunReports makes through it.
    auto library = LoadReportLibrary(options.library_path);
    return RunReports(*library, options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin report: %s\n", error.what());
    return kLogonFailed;
  }
}

}  // namespace kavrelin::tools
