// A batch host for render_batch_wine_test: the real batch and its real
// worker processes (this program started again by the Windows back end),
// with a fake report in place of the library's. Its reports:
//   "exit"  ends the worker process in the middle of the report
//   "none"  makes no report
//   other   is made, and says which worker process made it
// Every worker waits at its logon until all have logged on (a file each in
// HOST_BARRIER), so the batch shows that they run side by side. With
// HOST_NO_LOGON set, no worker can log on.
//   render_batch_host render --jobs N MEMBER... [--worker MAPPING:PIPE]
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/host/render_batch.h"

namespace {

using kavrelin::tools::BatchReport;
using kavrelin::tools::BatchSession;
using kavrelin::tools::ReportOutcome;
using kavrelin::tools::ReportResult;

constexpr DWORD kBarrierPolls = 1200;  // 60 s in steps of 50 ms, then it goes on

int CountFiles(const std::string& folder) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "\\logon-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do ++count;
  while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

bool LogOn(int workers) {
  if (std::getenv("HOST_NO_LOGON") != nullptr) return false;
  const char* barrier = std::getenv("HOST_BARRIER");
  if (barrier == nullptr) return true;
  std::ofstream(std::string(barrier) + "\\logon-" + std::to_string(GetCurrentProcessId()));
  for (DWORD poll = 0; poll < kBarrierPolls && CountFiles(barrier) < workers; ++poll) Sleep(50);
  return true;
}

ReportOutcome RenderOne(const BatchReport& report) {
  if (report.member == "exit") ExitProcess(9);
  if (report.member == "none") return {ReportResult::NoReport, "no report"};
  return {ReportResult::Made, "report made by " + std::to_string(GetCurrentProcessId())};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() < 3 || arguments[0] != "render" || arguments[1] != "--jobs") return 2;
  const int jobs = std::atoi(arguments[2].c_str());
  BatchSession session;
  session.log_on = [jobs] { return LogOn(jobs); };
  session.render_one = RenderOne;
  session.log_off = [] {};
  if (arguments.size() >= 5 && arguments[arguments.size() - 2] == "--worker")
    return kavrelin::tools::RunAsWorker(arguments.back(), session);
  std::vector<BatchReport> reports;
  for (std::size_t index = 3; index < arguments.size(); ++index)
    reports.push_back({arguments[index], 1, {}});
  return kavrelin::tools::RunBatch(reports, 0, jobs, true, session);
}
