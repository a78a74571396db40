// A render batch: the reports of a member list (each member with every
// item), cut to one shard's share, with the reports already written left
// out, run in this process or in worker processes, with one progress line
// per report and a summary over the whole batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/command/exit_codes.h"
#include "tools/host/report_options.h"

namespace kavrelin::tools {

// "K/N": shard K of N, K from 1. Throws UsageError.
Shard ParseShard(const std::string& text);

// The members of shard, in list order: member p of the list (duplicates
// dropped, first place kept, p from 0) belongs to shard p mod count + 1. The
// shares of 1/N ... N/N hold every member once, whatever the list.
std::vector<std::string> ShardMembers(const std::vector<std::string>& members, Shard shard);

struct BatchReport {
  std::string member;
  int32_t item_id = 0;
  std::vector<std::string> out_paths;  // the files its preview goes to
};

// True when options' whole member list (before sharding) and items make
// more than one report: its files are named per report, and progress lines
// and a summary are printed.
bool SeveralReports(const ReportOptions& options);

// Every report of options' shard. The file names follow the whole list, so
// a member's files are named alike in every shard.
std::vector<BatchReport> PlanBatch(const ReportOptions& options);

// True when the report has outputs and every one exists. Outputs are written
// atomically, so an existing file is a whole one.
bool AlreadyWritten(const BatchReport& report);

// What became of one report.
// NotWritten: made, but a file of it could not be written.
enum class ReportResult { Made, NoReport, Failed, NotWritten };
struct ReportOutcome {
  ReportResult result = ReportResult::Failed;
  std::string text;  // for the progress line
};

// One logged-on session, as a worker holds it.
struct BatchSession {
  std::function<bool()> log_on;                                 // true: logged on
  std::function<ReportOutcome(const BatchReport&)> render_one;  // catches its own errors
  std::function<void()> log_off;
};

// Runs reports with jobs sessions (jobs > 1: worker processes, each logging
// on by itself), printing progress and the summary to standard error. The
// result is the command's exit code (exit_codes.h): kSuccess when every
// report was made and written, kLogonFailed when no session could log on,
// kOutputNotWritten when a file could not be written, else
// kReportNotProduced when some report was not made.
// several: the whole list (before sharding) holds more than one report, so
// progress lines and the summary are printed.
int RunBatch(const std::vector<BatchReport>& reports, std::size_t skipped, int jobs, bool several,
             const BatchSession& session);

// The progress of a batch, printed line by line, and its summary.
class BatchProgress {
 public:
  // lines: progress lines and the summary (a batch of one report has none).
  BatchProgress(std::size_t total, std::size_t skipped, bool lines)
      : total_(total), skipped_(skipped), lines_(lines) {}
  void Report(const BatchReport& report, const ReportOutcome& outcome);
  void Lost(const BatchReport& report);  // a worker stopped during it
  // "made N of M reports", the counts, and one line per report that failed.
  void Summary() const;
  std::size_t Failed() const { return failed_ + no_report_ + not_written_; }
  std::size_t NotWritten() const { return not_written_; }
  std::size_t Done() const { return done_; }
  // The exit code for reports that all ran.
  int ExitCode() const;

 private:
  std::size_t total_, skipped_;
  bool lines_;
  std::size_t done_ = 0, made_ = 0, no_report_ = 0, failed_ = 0, not_written_ = 0;
  std::vector<std::string> failures_;
};

// Runs the reports from index next() on in one session, passing each outcome
// to done; next() returns an index past the end when none are left. False
// when the logon failed (nothing was run).
bool RunSession(const std::vector<BatchReport>& reports, const std::function<std::size_t()>& next,
                const BatchSession& session,
                const std::function<void(std::size_t, const ReportOutcome&)>& done);

// With jobs worker processes (render_batch_<platform>.cpp). The result is
// as RunBatch's.
int RunInWorkers(const std::vector<BatchReport>& reports, int jobs, const BatchSession& session,
                 BatchProgress& progress);

// What a batch and its workers say to each other. The back ends start the
// processes, share the counter of the next report and carry the bytes; the
// bytes mean the same on every platform.

// A worker's run: one session, the reports from next() on, one line per
// report through send (false: the parent is gone, and the worker stops
// after that report). The result is the worker's exit code; process_id
// names the worker in an error message.
int RunWorkerSession(const std::vector<BatchReport>& reports,
                     const std::function<std::size_t()>& next, const BatchSession& session,
                     const std::function<bool(const std::string&)>& send, long process_id);

// The parent's side: the workers' lines, passed to progress as they come.
class WorkerTally {
 public:
  WorkerTally(const std::vector<BatchReport>& reports, BatchProgress& progress)
      : reports_(reports), progress_(progress), reported_(reports.size(), false) {}
  // Takes the complete lines of buffer + bytes; a partial line stays in
  // buffer (one buffer per pipe).
  void Feed(std::string& buffer, std::string_view bytes);
  // Once the workers have ended: every report that none of them sent is
  // counted as lost. kLogonFailed when no worker could log on, else kSuccess
  // (the reports' own results are in progress).
  int Finish(std::size_t workers);

 private:
  void Line(const std::string& line);
  const std::vector<BatchReport>& reports_;
  BatchProgress& progress_;
  std::vector<bool> reported_;
  std::size_t logon_failures_ = 0;
};

// The reports as bytes and back, for a worker that is started afresh rather
// than forked (Windows). Decoding throws std::runtime_error on bytes that
// EncodeBatchPlan did not make.
std::string EncodeBatchPlan(const std::vector<BatchReport>& reports);
std::vector<BatchReport> DecodeBatchPlan(std::string_view bytes);

// A worker process's side of render, given --worker MAPPING:PIPE (the two
// inherited handles, of the batch plan and of its result pipe) by its parent
// (render_batch_<platform>.cpp; only the Windows build starts workers so).
// The result is the worker's exit code.
int RunAsWorker(const std::string& handles, const BatchSession& session);

}  // namespace kavrelin::tools
