/*
 * Turns the options into a list of reports, runs them within a session and counts what became of
 * each. PlanBatch pairs the members left by ShardMembers with the items; RunBatch then hands the
 * list to RunInWorkers or walks it in this process through RunSession. Outcomes are counted in
 * BatchProgress, whose totals give the summary and the exit code. RunSession draws its indexes
 * from a callback, so the same loop works with a local counter or one shared between processes.
 */
#include "tools/render_batch.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

namespace kavrelin::tools {
namespace {

int ParsePositive(const std::string& text, const std::string& whole) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  // The whole text has to be digits: "3x" stops before the end, "0" is below 1, and a number too
  // large for int sets error.
  if (text.empty() || error != std::errc() || rest != end || value < 1)
    throw UsageError("--shard needs K/N with 1 <= K <= N, not '" + whole + "'");
  return value;
}

}  // namespace

// Splits at the first slash, so "1/2/3" leaves "2/3" as the count, which ParsePositive refuses.
Shard ParseShard(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos)
    throw UsageError("--shard needs K/N with 1 <= K <= N, not '" + text + "'");
  Shard shard;
  shard.index = ParsePositive(text.substr(0, slash), text);
  shard.count = ParsePositive(text.substr(slash + 1), text);
  if (shard.index > shard.count)
    throw UsageError("--shard needs K/N with 1 <= K <= N, not '" + text + "'");
  return shard;
}

// Deals the distinct members out in turn; shard.count must be at least 1. For A, B, A, C, D and
// shard 1/2, the second A takes no position, so A and C (positions 0 and 2) are returned. Runs
// given the same list in the same order get shares that don't overlap.
std::vector<std::string> ShardMembers(const std::vector<std::string>& members, Shard shard) {
  std::vector<std::string> share;
  std::unordered_set<std::string> seen;
  std::size_t position = 0;
  for (const std::string& member : members) {
    if (!seen.insert(member).second) continue;
    if (static_cast<int>(position % static_cast<std::size_t>(shard.count)) + 1 == shard.index)
      share.push_back(member);
    ++position;
  }
  return share;
}

std::vector<BatchReport> PlanBatch(const ReportOptions& options) {
  // Counted over the full list, before sharding, so that file names don't depend on the shard: two
  // members and one item under 1/2 leave one report, still named with its member and item.
  const bool several = options.members.size() * options.item_ids.size() > 1;
  std::vector<BatchReport> reports;
  for (const std::string& member : ShardMembers(options.members, options.shard)) {
    for (const int32_t item_id : options.item_ids) {
      BatchReport& report = reports.emplace_back();
      report.member = member;
      report.item_id = item_id;
      for (const std::string& out_file : options.out_files)
        report.out_paths.push_back(PreviewFileFor(out_file, several, member, item_id));
    }
  }
  return reports;
}

// A report without output paths never counts as written, and one missing path is enough to run it
// again. The error_code overload makes a failed lookup count as missing instead of throwing.
bool AlreadyWritten(const BatchReport& report) {
  if (report.out_paths.empty()) return false;
  std::error_code error;
  for (const std::string& path : report.out_paths)
    if (!std::filesystem::is_regular_file(path, error)) return false;
  return true;
}

void BatchProgress::Report(const BatchReport& report, const ReportOutcome& outcome) {
  ++done_;
  if (outcome.result == ReportResult::Made) ++made_;
  if (outcome.result == ReportResult::NoReport) ++no_report_;
  if (outcome.result == ReportResult::Failed) ++failed_;
  if (outcome.result == ReportResult::NotWritten) ++not_written_;
  const bool failed =
      outcome.result == ReportResult::Failed || outcome.result == ReportResult::NotWritten;
  const std::string line = "member " + report.member + ", item " + std::to_string(report.item_id) +
                           ": " + (failed ? "failed: " : "") + outcome.text;
  // NoReport is listed here as well, though its line carries no "failed: ".
  if (outcome.result != ReportResult::Made) failures_.push_back(line);
  if (lines_) {
    std::fprintf(stderr, "[%zu/%zu] %s\n", done_, total_, line.c_str());
  } else if (outcome.result != ReportResult::Made) {
    // A single report says what became of it too.
    std::fprintf(stderr, "kavrelin render: %s\n", line.c_str());
  }
}

void BatchProgress::Lost(const BatchReport& report) {
  Report(report, {ReportResult::Failed, "its worker process stopped"});
}

void BatchProgress::Summary() const {
  if (!lines_) return;
  std::fprintf(stderr,
               "kavrelin render: made %zu of %zu reports (%zu run: %zu without a report, %zu "
               "failed, %zu not written; %zu already written, skipped)\n",
               made_, total_, done_, no_report_, failed_, not_written_, skipped_);
  for (const std::string& failure : failures_) std::fprintf(stderr, "  %s\n", failure.c_str());
}

// An output that could not be written outranks the other failures. Comparing done_ with total_
// catches reports for which no outcome arrived.
int BatchProgress::ExitCode() const {
  if (not_written_ > 0) return kOutputNotWritten;
  if (failed_ > 0 || no_report_ > 0 || done_ < total_) return kReportNotProduced;
  return kSuccess;
}

bool RunSession(const std::vector<BatchReport>& reports, const std::function<std::size_t()>& next,
                const BatchSession& session,
                const std::function<void(std::size_t, const ReportOutcome&)>& done) {
  if (!session.log_on()) {
    session.log_off();
    return false;
  }
  // Any index at or past the end stops the loop, so next() may keep counting beyond the list.
  for (std::size_t index = next(); index < reports.size(); index = next())
    done(index, session.render_one(reports[index]));
  session.log_off();
  return true;
}

int RunBatch(const std::vector<BatchReport>& reports, std::size_t skipped, int jobs, bool several,
             const BatchSession& session) {
  BatchProgress progress(reports.size(), skipped, several);
  if (skipped > 0)
    std::fprintf(stderr, "kavrelin render: %zu reports already written, skipped\n", skipped);
  int code = kSuccess;
  if (reports.empty()) {
    // Nothing left to do: no logon.
  } else if (jobs > 1 && reports.size() > 1) {
    code = RunInWorkers(reports, jobs, session, progress);
  } else {
    std::size_t next = 0;
    const bool logged_on = RunSession(
        reports, [&] { return next++; }, session,
        [&](std::size_t index, const ReportOutcome& outcome) {
          progress.Report(reports[index], outcome);
        });
    if (!logged_on) {
      std::fprintf(stderr, "kavrelin render: the logon failed\n");
      code = kLogonFailed;
    }
  }
  progress.Summary();
  // A code already set is kept: after a failed logon done_ is still 0, and ExitCode() would
  // otherwise replace kLogonFailed with kReportNotProduced.
  if (code == kSuccess) code = progress.ExitCode();
  return code;
}

}  // namespace kavrelin::tools
