// kavrelin report: loads the report library as the membership host does,
// logs on with Connectrpr, runs raporla for each item and ends with Kapat.
// The library writes each preview into a private folder of this run; after
// every raporla the command sees whether a report came out, and writes it to
// --out atomically, so the exit code can say what became of every item.
#include "tools/host/report_command.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render/document_writer.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/print_queue.h"
#include "platform/sys/temporary_folder.h"
#include "platform/ui/toolkit_scripted.h"
#include "tools/command/exit_codes.h"
#include "tools/host/report_library.h"
#include "tools/host/report_options.h"
#include "tools/host/report_terminal.h"

namespace kavrelin::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp = R"(usage: kavrelin report --member N --sql S --item I [--item I ...]
                       [--answers FILE] [--out FILE] [--library PATH]
                       [--print [--printer Q] [--copies N] [--pages 1-2,4]]

Loads the report library (libkavrelin.so / Kavrelin.dll) at run time, as the
membership host does, calls Connectrpr, then raporla(N, S, I) for each item,
then Kapat. Every option also takes the form --option=value.

  --member N      the member number (KURUMNO), passed as the host passes it
  --sql S         the id of the stored query (rapor.rb_sql.SQLID)
  --item I        the id of a report item (rb_item.ITEM_ID); repeatable
  --answers FILE  answers the dialogs and message boxes from FILE (JSON,
                  below): the addresses to pick, chk_all, the field texts,
                  "Tamam" or the close box. Without it the dialogs and the
                  preview are shown in the terminal (on Windows in their
                  windows), or, headless, every dialog is closed unanswered.
  --out FILE      writes each preview to FILE (.pdf, .png or .txt), also
                  when the preview is shown; with several items, "%d" in
                  FILE is the preview's number (added before the extension
                  when missing). A file is written whole or not at all.
                  Without --out, when the preview is not shown in the
                  terminal (--answers, or output to a pipe or a file), its
                  pages are written to standard output as text.
  --library PATH  the library to load (default: beside this program)
  --print         prints each report instead of showing its preview: our
                  own PDF handed to CUPS with lp (Linux; on Windows print
                  from the preview), to the default queue or --printer Q,
                  with --copies N and --pages (a list such as 1-2,4). The
                  dialogs are answered from --answers, or closed unanswered.
                  The queue's answer (its job id, or why it refused) is
                  written to standard error; a refused job ends with 4.

The library learns these choices from the environment, read when it first
shows something: KAVRELIN_TOOLKIT (console or scripted), KAVRELIN_ANSWERS,
KAVRELIN_PREVIEW_OUT. The configuration is the library's own: the registry
(KAVRELIN_REGISTRY, a .reg file, on Linux) and the report account settings.
Why a report was not made is shown as the library's message and written to
the diagnostic log.
)";

// ChooseToolkit puts this stem into the pattern the library writes to, and Outcome::Preview builds
// the names it looks for from it. The two must agree, or an item that made a report would count as
// one without.
constexpr const char* kPreviewStem = "preview-";

// Several previews to one file name: number them.
std::string NumberedPreviewPath(const std::string& out_file, size_t report_count) {
  // The count is that of the items asked for, not of the previews made. A name that already has
  // "%d" is kept as given; otherwise "out.pdf" with two items becomes "out-%d.pdf". The name must
  // have an extension, which the option check has made sure of, since substr(dot) needs a dot that
  // was found.
  if (report_count < 2 || out_file.find("%d") != std::string::npos) return out_file;
  const size_t dot = out_file.find_last_of('.');
  return out_file.substr(0, dot) + "-%d" + out_file.substr(dot);
}

// Replaces the first "%d" only, and returns a name without one unchanged: "out-%d.pdf" with number
// 3 gives "out-3.pdf".
std::string Numbered(std::string pattern, size_t number) {
  const size_t marker = pattern.find("%d");
  if (marker != std::string::npos) pattern.replace(marker, 2, std::to_string(number));
  return pattern;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  // The state of file is tested, not that of content: inserting an empty file sets the fail state
  // of content alone, so an empty preview reads as an empty string, while a file that did not open
  // throws.
  if (!file) throw std::runtime_error("cannot read the preview " + path);
  return content.str();
}

// Page N (N > 1) of a PNG preview, as the library names it.
std::string PngPagePath(const std::string& path, size_t page) {
  // The last four characters are cut off as the extension, so the path must end in ".png": page 2
  // of "preview-1.png" is "preview-1-2.png". It serves for the source and the target alike, which
  // keeps their page numbers in step.
  return path.substr(0, path.size() - 4) + "-" + std::to_string(page) + ".png";
}

void ChooseToolkit(const ReportOptions& options, const fs::path& folder,
                   const std::string& extension) {
  // An answers file decides first, even at a terminal. The console toolkit is chosen only for a
  // person at a terminal who did not ask for --print; every other run is scripted.
  if (!options.answers_file.empty()) {
    SetLibraryEnvironment("KAVRELIN_TOOLKIT", "scripted");
    SetLibraryEnvironment("KAVRELIN_ANSWERS", options.answers_file);
  } else if (IsInteractiveTerminal() && !options.print) {  // --print shows no preview
    SetLibraryEnvironment("KAVRELIN_TOOLKIT", "console");
  } else {
    SetLibraryEnvironment("KAVRELIN_TOOLKIT", "scripted");
  }
  // Set whichever toolkit was chosen, because AfterItem tells a made report by its file. The "%d"
  // stays in the value for the library to fill in, and the extension settles the form in which the
  // preview is written.
  SetLibraryEnvironment("KAVRELIN_PREVIEW_OUT",
                        (folder / (std::string(kPreviewStem) + "%d" + extension)).string());
}

// What became of the items so far.
class Outcome {
 public:
  // Keeps a reference to the options, so they must outlive this object; the folder and the
  // extension are its own.
  Outcome(const ReportOptions& options, fs::path folder, std::string extension, bool to_stdout)
      : options_(options),
        folder_(std::move(folder)),
        extension_(std::move(extension)),
        to_stdout_(to_stdout) {}

  // After one raporla: takes the previews it wrote and writes them to --out.
  void AfterItem(int32_t item_id) {
    // What raporla returned is not consulted: a report was made when the next numbered file
    // exists. The numbering runs on across items, so if the first item wrote previews 1 and 2, the
    // second is judged from 3 on. The loop stops at the first number without a file.
    bool made = false;
    while (fs::exists(Preview(next_preview_))) {
      made = true;
      // Print comes first because the call to Deliver also moves next_preview_ on; both must get
      // the same number.
      if (options_.print) Print(next_preview_, item_id);
      Deliver(next_preview_++);
    }
    if (!made) {
      std::fprintf(stderr, "kavrelin report: member %s, item %d: no report was produced\n",
                   options_.members.front().c_str(), item_id);
      // Only noted, so that the items after this one still run.
      failed_ = true;
    }
  }

  int ExitCode() const {
    // Both flags stay set once raised, and an output that was not written outranks a missing
    // report: if item 1 made no report and item 2 could not be saved, the code is
    // kOutputNotWritten.
    if (unwritten_) return kOutputNotWritten;
    return failed_ ? kReportNotProduced : kSuccess;
  }

 private:
  fs::path Preview(size_t number) const {
    return folder_ / (kPreviewStem + std::to_string(number) + extension_);
  }

  void Deliver(size_t number) {
    // Only true without --out and --print, so the preview here is a ".txt" file and can be passed
    // on byte for byte.
    if (to_stdout_) {
      try {
        const std::string text = ReadFile(Preview(number).string());
        // The flush belongs to the test: fwrite may only fill the buffer, and a full disk or a
        // closed pipe would otherwise show up after the exit code was settled.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
          throw std::runtime_error("cannot write the preview to standard output");
        }
      } catch (const std::exception& error) {
        std::fprintf(stderr, "kavrelin report: %s\n", error.what());
        unwritten_ = true;
      }
      return;
    }
    // Here the file has done its work already, as the sign that a report was made or as the PDF
    // that was printed.
    if (options_.out_files.empty()) return;
    const std::string target =
        Numbered(NumberedPreviewPath(options_.out_files.front(), options_.item_ids.size()), number);
    Copy(Preview(number).string(), target);
    // For PNG the pages after the first are files of their own. The first has no page suffix and
    // was copied above, so the search starts at 2 and ends at the first page that does not exist.
    if (extension_ != ".png") return;
    for (size_t page = 2; fs::exists(PngPagePath(Preview(number).string(), page)); ++page)
      Copy(PngPagePath(Preview(number).string(), page), PngPagePath(target, page));
  }

  // The preview, our PDF, handed to the queue; its answer on stderr.
  void Print(size_t number, int32_t item_id) {
    sys::PrintRequest request;
    request.printer = options_.printer;
    request.copies = options_.copies;
    request.pages = options_.pages;
    request.title = "member " + options_.members.front() + ", item " + std::to_string(item_id);
    // The preview file itself is sent; it is a PDF because RunReportCommand picks ".pdf" whenever
    // --print is given.
    const sys::PrintAnswer answer = sys::SendToPrinter(Preview(number).string(), request);
    const std::string queue = options_.printer.empty() ? "the default printer" : options_.printer;
    std::fprintf(stderr, "kavrelin report: member %s, item %d: %s %s: %s\n",
                 options_.members.front().c_str(), item_id,
                 answer.sent ? "sent to" : "not printed on", queue.c_str(), answer.text.c_str());
    // A refused job counts like a file that could not be written, and the remaining items are
    // still made and sent.
    if (!answer.sent) unwritten_ = true;
  }

  // Errors end here: they are printed and remembered in unwritten_, so one bad target does not
  // stop the other pages or items. The content is read whole before the target is touched.
  void Copy(const std::string& from, const std::string& to) {
    try {
      sys::WriteContentAtomically(to, ReadFile(from));
      std::fprintf(stderr, "written to %s\n", to.c_str());
    } catch (const std::exception& error) {
      std::fprintf(stderr, "kavrelin report: %s\n", error.what());
      unwritten_ = true;
    }
  }

  const ReportOptions& options_;
  fs::path folder_;
  std::string extension_;
  bool to_stdout_;
  // Has to start with the number the library gives its first preview, and is never set back during
  // a run, since earlier previews stay in the folder.
  size_t next_preview_ = 1;
  bool failed_ = false;
  bool unwritten_ = false;
};

int RunReports(ReportLibrary& library, const ReportOptions& options, Outcome& outcome) {
  // Only 1 means logged on. Kapat is called on this path too, before the early return.
  if (library.Connectrpr() != 1) {
    std::fprintf(stderr, "kavrelin report: the logon failed (the diagnostic log says why)\n");
    library.Kapat();
    return kLogonFailed;
  }
  const std::string& member = options.members.front();
  for (const int32_t item_id : options.item_ids) {
    library.raporla(member.c_str(), options.sql_id, item_id);
    // Must follow each raporla directly: previews are credited to an item only by having appeared
    // since the last call.
    outcome.AfterItem(item_id);
  }
  library.Kapat();
  return outcome.ExitCode();
}

}  // namespace

int RunReportCommand(const Arguments& arguments) {
  ReportCommandLine command_line("report", false);
  ReportOptions options;
  if (const auto answered = command_line.ParseOrAnswer(arguments, kHelp, options)) {
    return *answered;
  }
  try {
    // The library would only log a bad answers file; say so here instead.
    if (!options.answers_file.empty()) ui::LoadAnswersFile(options.answers_file);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin report: %s\n", error.what());
    return kUsage;
  }
  try {
    // Declared before the outcome and the library, so it is destroyed after them: the library is
    // unloaded while the folder still exists.
    const sys::TemporaryFolder folder("report");
    // Without --out the previews are still written, as text, to know which
    // items made a report.
    const std::string extension = options.print ? ".pdf"
                                  : options.out_files.empty()
                                      ? ".txt"
                                      : render::FileExtension(options.out_files.front());
    // Has to come before the library is loaded and used, since it reads these variables when it
    // first shows something.
    ChooseToolkit(options, folder.Path(), extension);
    // Nobody would see the preview: its text goes to standard output.
    const bool to_stdout = options.out_files.empty() && !options.print &&
                           (!options.answers_file.empty() || !IsInteractiveTerminal());
    Outcome outcome(options, folder.Path(), extension, to_stdout);
    auto library = LoadReportLibrary(options.library_path);
    return RunReports(*library, options, outcome);
  } catch (const std::exception& error) {
    // Whatever is thrown after the options were accepted ends here, such as a library that does
    // not load, and shares its exit code with a failed logon.
    std::fprintf(stderr, "kavrelin report: %s\n", error.what());
    return kLogonFailed;
  }
}

}  // namespace kavrelin::tools
