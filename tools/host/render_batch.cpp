/*
 * Turns the render options into a list of reports, makes them in this process or through workers,
 * and sums the outcomes up in an exit code. After PlanBatch a report is known by its index, so
 * both ends of a worker pipe must hold the same list in the same order; the plan encoding carries
 * that list as bytes. In one process RunSession hands outcomes straight to BatchProgress, while
 * RunWorkerSession sends them as text lines, which WorkerTally turns back into outcomes for the
 * same BatchProgress. Whatever no line accounts for is counted as lost at the end.
 */
#include "tools/host/render_batch.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <unordered_set>

namespace kavrelin::tools {
namespace {

// from_chars accepts neither a leading blank nor a plus sign, reports overflow as an error and
// stops at the first character that is not a digit, so rest must reach the end. For "1/2/3" the
// second part is "2/3" and is refused.
int ParsePositive(const std::string& text, const std::string& whole) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || rest != end || value < 1)
    throw UsageError("--shard needs K/N with 1 <= K <= N, not '" + whole + "'");
  return value;
}

// A line longer than this is cut: on Linux, up to PIPE_BUF a write() to a
// pipe is never interleaved with another worker's.
constexpr std::size_t kMaxLine = 3500;
constexpr char kLogonFailedLine[] = "logon-failed\n";

// "<index> <result> <text>\n", the text on one line.
std::string OutcomeLine(std::size_t index, const ReportOutcome& outcome) {
  // The cut leaves room for the index, the result and the line end below the 4096 bytes of
  // PIPE_BUF on Linux. Line breaks become blanks because WorkerTally::Feed splits on them: one
  // left in the text would end the record early.
  std::string text = outcome.text.substr(0, kMaxLine);
  for (char& letter : text)
    if (letter == '\n' || letter == '\r') letter = ' ';
  return std::to_string(index) + " " + std::to_string(static_cast<int>(outcome.result)) + " " +
         text + "\n";
}

// A plan is a run of fields, each "<length>:<bytes>": for every report its
// member, its item and the count of its files, then the files.
void PutField(std::string& bytes, std::string_view field) {
  // The length goes first so that the bytes need no escaping: "a:b" is written as "3:a:b", and the
  // reader looks no further than the first colon for the length.
  bytes += std::to_string(field.size());
  bytes += ':';
  bytes += field;
}

std::string_view TakeField(std::string_view& bytes) {
  const std::size_t colon = bytes.find(':');
  std::size_t length = 0;
  const char* end = bytes.data() + (colon == std::string_view::npos ? 0 : colon);
  const auto [rest, error] = std::from_chars(bytes.data(), end, length);
  // The missing colon is tested first, since the subtraction in the last test relies on a real
  // position. For "3:abc" the colon is at 1 and 5 - 1 - 1 = 3 bytes remain, just enough; "4:abc"
  // is refused.
  if (colon == std::string_view::npos || colon == 0 || error != std::errc() || rest != end ||
      length > bytes.size() - colon - 1)
    throw std::runtime_error("the batch plan is damaged");
  const std::string_view field = bytes.substr(colon + 1, length);
  // Moves the caller's view past the field, so successive calls walk through the plan. The
  // returned view points into the plan's own bytes and is valid only as long as they are.
  bytes.remove_prefix(colon + 1 + length);
  return field;
}

template <typename Number>
Number TakeNumber(std::string_view& bytes) {
  const std::string_view field = TakeField(bytes);
  Number value{};
  const auto [rest, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || rest != field.data() + field.size())
    throw std::runtime_error("the batch plan is damaged");
  return value;
}

}  // namespace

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

std::vector<std::string> ShardMembers(const std::vector<std::string>& members, Shard shard) {
  std::vector<std::string> share;
  std::unordered_set<std::string> seen;
  std::size_t position = 0;
  for (const std::string& member : members) {
    // Repeats are dropped before position moves on, so they do not shift the shares. With members
    // A, B, A, C and two shards the positions are A 0, B 1, C 2: shard 1 gets A and C, shard 2
    // gets B. Each shard must be given the same list in the same order.
    if (!seen.insert(member).second) continue;
    if (static_cast<int>(position % static_cast<std::size_t>(shard.count)) + 1 == shard.index)
      share.push_back(member);
    ++position;
  }
  return share;
}

bool SeveralReports(const ReportOptions& options) {
  return options.members.size() * options.item_ids.size() > 1;
}

std::vector<BatchReport> PlanBatch(const ReportOptions& options) {
  // Decided from the full options, before sharding, so a shard left with a single report still
  // names its files as the other shards do.
  const bool several = SeveralReports(options);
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

bool AlreadyWritten(const BatchReport& report) {
  if (report.out_paths.empty()) return false;
  // With the error code, a path that cannot be examined counts as not written and does not throw.
  // One absent file is enough for the whole report to count as unwritten.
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
  // A report with outcome NoReport is kept for the summary as well, though its line does not carry
  // the "failed: " mark.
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

int BatchProgress::ExitCode() const {
  // An unwritten output outranks the other outcomes. The test of done_ against total_ below
  // catches reports for which no outcome ever came in.
  if (not_written_ > 0) return kOutputNotWritten;
  if (failed_ > 0 || no_report_ > 0 || done_ < total_) return kReportNotProduced;
  return kSuccess;
}

bool RunSession(const std::vector<BatchReport>& reports, const std::function<std::size_t()>& next,
                const BatchSession& session,
                const std::function<void(std::size_t, const ReportOutcome&)>& done) {
  // log_off is called after a refused logon too, so a session must accept it without a completed
  // log_on.
  if (!session.log_on()) {
    session.log_off();
    return false;
  }
  // An index at or past the end of the list stops the loop, so next must return one sooner or
  // later. It is asked before each report, which lets a caller stop the run between two reports.
  for (std::size_t index = next(); index < reports.size(); index = next())
    done(index, session.render_one(reports[index]));
  session.log_off();
  return true;
}

int RunWorkerSession(const std::vector<BatchReport>& reports,
                     const std::function<std::size_t()>& next, const BatchSession& session,
                     const std::function<bool(const std::string&)>& send, long process_id) {
  // Set once a line cannot be sent. The next request for an index then gets reports.size(), so
  // RunSession ends its loop and still logs off, and no further report is rendered for a reader
  // that is gone.
  bool parent_gone = false;
  try {
    const bool logged_on = RunSession(
        reports, [&] { return parent_gone ? reports.size() : next(); }, session,
        [&](std::size_t index, const ReportOutcome& outcome) {
          if (!send(OutcomeLine(index, outcome))) parent_gone = true;
        });
    if (!logged_on) {
      send(kLogonFailedLine);
      return kLogonFailed;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin render: worker %ld: %s\n", process_id, error.what());
    return kReportNotProduced;
  }
  return parent_gone ? kReportNotProduced : kSuccess;
}

// A read from a pipe may end in the middle of a line, so the unfinished tail stays in buffer for
// the next call. Each worker needs a buffer of its own, or pieces of different lines would be
// joined.
void WorkerTally::Feed(std::string& buffer, std::string_view bytes) {
  buffer.append(bytes);
  std::size_t end;
  while ((end = buffer.find('\n')) != std::string::npos) {
    const std::string line = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    Line(line);
  }
}

void WorkerTally::Line(const std::string& line) {
  // Feed has taken the line end off, while the constant includes it, so it is put back for the
  // comparison.
  if (line + "\n" == kLogonFailedLine) {
    ++logon_failures_;
    return;
  }
  const char* const end = line.data() + line.size();
  std::size_t index = 0;
  int result = -1;
  const auto [after_index, index_error] = std::from_chars(line.data(), end, index);
  // A line without a valid index is ignored, and so is a second line for the same report, which
  // would otherwise be counted twice. The range test must stand before reported_[index].
  if (index_error != std::errc() || after_index == end || *after_index != ' ' ||
      index >= reports_.size() || reported_[index])
    return;
  const auto [after_result, result_error] = std::from_chars(after_index + 1, end, result);
  // The number is checked against the first and last ReportResult before the cast below. A report
  // whose line is dropped here stays unreported and is counted as lost in Finish.
  if (result_error != std::errc() || result < static_cast<int>(ReportResult::Made) ||
      result > static_cast<int>(ReportResult::NotWritten))
    return;
  const char* text = after_result;
  if (text != end && *text == ' ') ++text;
  const ReportOutcome outcome{static_cast<ReportResult>(result), std::string(text, end)};
  reported_[index] = true;
  progress_.Report(reports_[index], outcome);
}

// To be called once, after the workers' output has been fed in. When no worker could log on, the
// logon is the one failure told and the reports are not listed as lost one by one; when only some
// could not, each report without a line is.
int WorkerTally::Finish(std::size_t workers) {
  if (logon_failures_ == workers) {
    std::fprintf(stderr, "kavrelin render: the logon failed\n");
    return kLogonFailed;
  }
  if (logon_failures_ > 0)
    std::fprintf(stderr, "kavrelin render: %zu of %zu workers could not log on\n", logon_failures_,
                 workers);
  for (std::size_t index = 0; index < reports_.size(); ++index)
    if (!reported_[index]) progress_.Lost(reports_[index]);
  return kSuccess;
}

std::string EncodeBatchPlan(const std::vector<BatchReport>& reports) {
  std::string bytes;
  for (const BatchReport& report : reports) {
    PutField(bytes, report.member);
    PutField(bytes, std::to_string(report.item_id));
    PutField(bytes, std::to_string(report.out_paths.size()));
    for (const std::string& path : report.out_paths) PutField(bytes, path);
  }
  return bytes;
}

std::vector<BatchReport> DecodeBatchPlan(std::string_view bytes) {
  std::vector<BatchReport> reports;
  while (!bytes.empty()) {
    BatchReport& report = reports.emplace_back();
    report.member = std::string(TakeField(bytes));
    report.item_id = TakeNumber<int32_t>(bytes);
    const auto paths = TakeNumber<std::size_t>(bytes);
    // Each path takes at least two bytes ("0:" for an empty one), so a count above the bytes left
    // cannot be right and is refused before the loop starts.
    if (paths > bytes.size()) throw std::runtime_error("the batch plan is damaged");
    for (std::size_t path = 0; path < paths; ++path)
      report.out_paths.emplace_back(TakeField(bytes));
  }
  return reports;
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
    // next++ hands out 0, 1, 2 and so on in plan order; the first value equal to reports.size()
    // ends the session.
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
  // A code set above, such as a failed logon, is kept; the counts decide only when the run itself
  // went through.
  if (code == kSuccess) code = progress.ExitCode();
  return code;
}

}  // namespace kavrelin::tools
