// kavrelin render: the host's flow without a terminal, for batch jobs. One
// logon per session, then for each member and item one raporla with its
// dialogs and message boxes answered from the answers file; each preview is
// written to the --out files as it is shown. The batch itself (shards,
// resuming, worker processes, progress) is render_batch.h.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "boundary/lifecycle.h"
#include "platform/render/document_writer.h"
#include "platform/render/text_metrics.h"
#include "platform/ui/toolkit_scripted.h"
#include "report/report_run.h"
#include "tools/command/command_line.h"
#include "tools/command/exit_codes.h"
#include "tools/host/render_batch.h"
#include "tools/host/report_command.h"
#include "tools/host/report_options.h"

namespace kavrelin::tools {
namespace {

constexpr const char* kHelp =
    R"(usage: kavrelin render (--member N ... | --members FILE) --sql S --item I [--item I ...]
                       [--answers FILE] [--out FILE ...]
                       [--jobs N] [--shard K/N] [--resume]

Produces reports without a terminal, in this process or in --jobs worker
processes: each logs on once (Connectrpr), runs raporla for every member and item, then Kapat. Dialogs and
message boxes are answered from the answers file (every dialog is closed
unanswered without one); message boxes are printed to standard error.
Every option also takes the form --option=value.

  --member N      a member number; repeatable
  --members FILE  member numbers, one a line (# starts a comment line)
  --sql S         the id of the stored query (rapor.rb_sql.SQLID)
  --item I        the id of a report item (rb_item.ITEM_ID); repeatable
  --answers FILE  the answers file (JSON, below), used afresh for every
                  report
  --out FILE      writes each preview to FILE (.pdf, .png or .txt);
                  repeatable. With several reports the files are named
                  <stem>-<member>-<item><extension>.
  --jobs N        runs the reports in N worker processes, each logged on
                  by itself
  --shard K/N     renders share K of N of the member list (members 1, N+1,
                  2N+1, ... of the list go to shard 1, and so on); the N
                  shards together render every member once. Implies
                  --resume, so a job array can simply run a shard again.
  --resume        skips reports whose --out files all exist already

Every file is written under a temporary name beside it and renamed when
complete, so an existing output is a whole one. With more than one report a
progress line per report goes to standard error, and the run ends with
"made N of M reports" and the reports that failed. A report that was not
made or a file that was not written makes the exit code non-zero.
)";

void PrintMessages(const ui::ScriptedToolkit& scripted) {
  for (const std::string& message : scripted.Messages())
    std::fprintf(stderr, "message: %s\n", message.c_str());
}

// One report: a fresh script, the run, the previews written as they come
// (the toolkit keeps no copy).
ReportOutcome RenderOne(const ui::Answers& answers, const ReportOptions& options,
                        const BatchReport& report) {
  ui::Answers script = answers;
  script.preview_path.clear();  // the previews are written below, to every --out
  auto toolkit = std::make_unique<ui::ScriptedToolkit>(std::move(script));
  ui::ScriptedToolkit& scripted = *toolkit;
  ReportOutcome outcome{ReportResult::NoReport, "no report"};
  std::string written;
  std::string write_error;
  scripted.KeepPreviews(false);
  // Called inside raporla, which would hide an exception behind its own
  // message: a failed write is kept for the outcome instead.
  scripted.OnPreview = [&](const render::Document& document) {
    for (const std::string& path : report.out_paths) {
      try {
        render::WriteDocument(document, path);
        written += ", written to " + path;
      } catch (const std::exception& error) {
        if (write_error.empty()) write_error = error.what();
      }
    }
  };
  ui::InstallToolkit(std::move(toolkit));
  try {
    RaporlaOnCheckedInstances(report.member.c_str(), options.sql_id, report.item_id);
  } catch (const std::exception& error) {
    outcome = {ReportResult::Failed, error.what()};
  }
  PrintMessages(scripted);
  if (!write_error.empty()) outcome = {ReportResult::NotWritten, write_error};
  if (outcome.result == ReportResult::NoReport && scripted.PreviewCount() > 0)
    outcome = {ReportResult::Made, "report made" + written};
  // The run catches its own errors and shows its general message: a run that
  // failed, not a member without rows.
  if (outcome.result == ReportResult::NoReport) {
    for (const std::string& message : scripted.Messages()) {
      if (message == kRunErrorMessage) {
        outcome = {ReportResult::Failed,
                   "no report, the run ended with an error (see the messages "
                   "and the diagnostic log)"};
      }
    }
  }
  return outcome;
}

// One session as each worker (or this process) holds it.
BatchSession MakeSession(const ReportOptions& options, const ui::Answers& answers) {
  BatchSession session;
  session.log_on = [] {
    render::PrepareFonts();
    // The logon's own message boxes are printed too.
    auto logon_toolkit = std::make_unique<ui::ScriptedToolkit>();
    ui::ScriptedToolkit& logon = *logon_toolkit;
    ui::InstallToolkit(std::move(logon_toolkit));
    const bool logged_on = Connectrpr() == 1;
    PrintMessages(logon);
    return logged_on;
  };
  session.render_one = [&options, &answers](const BatchReport& report) {
    return RenderOne(answers, options, report);
  };
  session.log_off = [] { Kapat(); };
  return session;
}

int RenderAll(const ReportOptions& options, const ui::Answers& answers) {
  std::vector<BatchReport> reports = PlanBatch(options);
  std::size_t skipped = 0;
  if (options.resume) {
    std::vector<BatchReport> left;
    for (BatchReport& report : reports) {
      if (AlreadyWritten(report)) {
        ++skipped;
      } else {
        left.push_back(std::move(report));
      }
    }
    reports = std::move(left);
  }
  return RunBatch(reports, skipped, options.jobs, SeveralReports(options),
                  MakeSession(options, answers));
}

}  // namespace

int RunRenderCommand(const Arguments& arguments) {
  ReportCommandLine command_line("render", true);
  // Given by a batch to the worker processes it starts afresh (Windows):
  // they take their reports from the batch, not from the member list.
  std::string worker;
  command_line.App().add_option("--worker", worker)->group("");
  ReportOptions options;
  if (const auto answered = command_line.ParseOrAnswer(arguments, kHelp, options)) {
    return *answered;
  }
  ui::Answers answers;
  try {
    if (!options.answers_file.empty()) answers = ui::LoadAnswersFile(options.answers_file);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin render: %s\n", error.what());
    return kUsage;
  }
  try {
    if (!worker.empty()) return RunAsWorker(worker, MakeSession(options, answers));
    return RenderAll(options, answers);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin render: %s\n", error.what());
    return kLogonFailed;
  }
}

}  // namespace kavrelin::tools
