// kavrelin render: the host's flow in this process, for batch jobs. One
// logon, then for each member and item one raporla with its dialogs and
// message boxes answered from the answers file; each preview is written to
// the --out files.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "boundary/lifecycle.h"
#include "platform/render/document_writer.h"
#include "platform/ui/toolkit_scripted.h"
#include "tools/report_command.h"
#include "tools/report_options.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kHelp =
    R"(usage: kavrelin render (--member N ... | --members FILE) --sql S --item I [--item I ...]
                       [--answers FILE] [--out FILE ...]

Produces reports in this process, without a terminal: logs on once
(Connectrpr), runs raporla for every member and item, then Kapat. Dialogs and
message boxes are answered from the answers file (every dialog is closed
unanswered without one); message boxes are printed to standard error. The
exit code is 0 when the logon succeeded, 1 when it failed, 2 for a wrong
command line.

  --member N      a member number; repeatable
  --members FILE  member numbers, one a line (# starts a comment line)
  --sql S         the id of the stored query (rapor.rb_sql.SQLID)
  --item I        the id of a report item (rb_item.ITEM_ID); repeatable
  --answers FILE  the answers file (JSON, below), used afresh for every
                  report
  --out FILE      writes each preview to FILE (.pdf, .png or .txt);
                  repeatable. With several reports the files are named
                  <stem>-<member>-<item><extension>.

With more than one report a progress line per report goes to standard error.
)";

// Without a path the answers are default-constructed; no file is opened.
ui::Answers LoadAnswers(const std::string& path) {
  if (path.empty()) return ui::Answers{};
  return ui::LoadAnswersFile(path);
}

// One report: a fresh script, the run, the previews written. Returns what
// became of it for the progress line.
std::string RenderOne(const ui::Answers& answers, const ReportOptions& options,
                      const std::string& member, int32_t item_id, bool several) {
  // Copied because the toolkit takes the script over by move, while the loaded answers have to
  // serve the next report unchanged.
  ui::Answers script = answers;
  script.preview_path.clear();  // the previews are written below, to every --out
  auto toolkit = std::make_unique<ui::ScriptedToolkit>(std::move(script));
  // Taken before ownership moves to InstallToolkit, since the unique_ptr is empty afterwards.
  // Messages and previews are read back through this reference, so the installed toolkit must stay
  // alive until the function returns.
  ui::ScriptedToolkit& scripted = *toolkit;
  ui::InstallToolkit(std::move(toolkit));
  Raporla(member.c_str(), options.sql_id, item_id);
  for (const std::string& message : scripted.Messages()) {
    std::fprintf(stderr, "message: %s\n", message.c_str());
  }
  // Success is judged by whether the toolkit captured a preview, not by anything Raporla returns.
  std::string outcome = scripted.Previews().empty() ? "no report" : "report made";
  for (const render::Document& document : scripted.Previews()) {
    for (const std::string& out_file : options.out_files) {
      // With several reports, out.pdf for member 12 and item 7 becomes out-12-7.pdf; a single
      // report keeps the name as given.
      const std::string path = PreviewFileFor(out_file, several, member, item_id);
      render::WriteDocument(document, path);
      outcome += ", written to " + path;
    }
  }
  return outcome;
}

// Runs the whole batch between one Connectrpr and one Kapat. The logon gets a toolkit of its own,
// and RenderOne then installs a new one for each report, so messages from one report are not
// printed again with the next.
int RenderAll(const ReportOptions& options) {
  // Loaded before the logon, so an exception from a bad answers file leaves before a session is
  // opened.
  const ui::Answers answers = LoadAnswers(options.answers_file);
  // The logon's own message boxes are printed too.
  auto logon_toolkit = std::make_unique<ui::ScriptedToolkit>();
  ui::ScriptedToolkit& logon = *logon_toolkit;
  ui::InstallToolkit(std::move(logon_toolkit));
  const bool logged_on = Connectrpr() == 1;
  // Printed before the result is checked, so the messages appear for a failed logon too.
  for (const std::string& message : logon.Messages()) {
    std::fprintf(stderr, "message: %s\n", message.c_str());
  }
  if (!logged_on) {
    std::fprintf(stderr, "kavrelin render: the logon failed\n");
    // Kapat follows a failed logon as well as a finished batch.
    Kapat();
    return kLogonFailed;
  }
  const size_t total = options.members.size() * options.item_ids.size();
  // Decides both the file naming and the progress lines. Two members and three items make six
  // reports, so both apply; a member given twice is counted twice.
  const bool several = total > 1;
  size_t done = 0;
  for (const std::string& member : options.members) {
    for (const int32_t item_id : options.item_ids) {
      const std::string outcome = RenderOne(answers, options, member, item_id, several);
      ++done;
      if (several) {
        std::fprintf(stderr, "[%zu/%zu] member %s, item %d: %s\n", done, total, member.c_str(),
                     item_id, outcome.c_str());
      }
    }
  }
  Kapat();
  // The code tells only that the logon succeeded: a report that ended as "no report" doesn't
  // change it.
  return kLoggedOn;
}

}  // namespace

int RunRenderCommand(const Arguments& arguments) {
  ReportOptions options;
  // A value means the command line was already answered, by help or an error message, and is the
  // exit code; otherwise options has been filled in.
  if (const auto answered = ParseOrAnswer(arguments, true, "render", kHelp, options)) {
    return *answered;
  }
  try {
    return RenderAll(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin render: %s\n", error.what());
    return kLogonFailed;
  }
}

}  // namespace kavrelin::tools
