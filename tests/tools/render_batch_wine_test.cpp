// Render batches in worker processes under Wine: the command line a worker
// is given reads back as the parent's own, a worker that dies costs only its
// report, and kavrelin.exe renders a batch with --jobs, with --shard and
// --resume, on a SQLite store through the library's own logon.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first
#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/host_store.h"
#include "tests/support/local_path.h"
#include "tests/support/test_files.h"
#include "tools/host/render_batch_win32.h"

namespace kavrelin {
namespace {

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(WindowsCommandLine, EveryArgumentReadsBackAsItWasGiven) {
  const std::vector<std::wstring> arguments = {
      L"plain",   L"",           L"with space",     L"C:\\My Files\\",       L"a\"b",
      L"a\\\"b",  L"a\\\\\"b c", L"tab\there",      L"\\\\server\\x",        L"\\\\",
      L"end\\\\", L"\"",         L"Şube çıktı.pdf", L"--out=C:\\a b\\c.pdf", L"new\nline",
      L"a\\b\\c"};
  std::wstring line = L"\"C:\\Program Files\\kavrelin.exe\"";
  for (const std::wstring& argument : arguments)
    line += L" " + tools::QuoteCommandLineArgument(argument);
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(words, nullptr);
  ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1);
  EXPECT_EQ(std::wstring(words[0]), L"C:\\Program Files\\kavrelin.exe");
  for (std::size_t index = 0; index < arguments.size(); ++index)
    EXPECT_EQ(std::wstring(words[index + 1]), arguments[index]) << index;
  LocalFree(words);
}

class WineRenderBatch : public ::testing::Test {
 protected:
  // Runs program with arguments through the shell; the exit code. Each run
  // has files of its own: Wine may still hold the last run's.
  int Run(const std::string& program, const std::string& arguments) {
    ++run_;
    const std::string stem = (folder_ / std::to_string(run_)).string();
    const std::string command = "\"\"" + program + "\" " + arguments + " <NUL >\"" + stem +
                                ".out\" 2>\"" + stem + ".err\"\"";
    return testing::RunShell(command);
  }
  std::string Stderr() { return folder_.Read(std::to_string(run_) + ".err"); }

  // A blank in the folder's name: every path a worker is given is quoted.
  testing::TestFolder folder_{std::filesystem::temp_directory_path(),
                              "kavrelin batch " + testing::CurrentTestName()};
  int run_ = 0;
};

const std::string kHost = testing::LocalPath(KAVRELIN_BATCH_HOST).string();

// Three workers side by side, each reporting its own reports; the one that
// dies in a report costs that report alone, and the others finish the batch.
TEST_F(WineRenderBatch, AWorkerThatDiesCostsOnlyItsReport) {
  const std::filesystem::path barrier = folder_ / "barrier";
  std::filesystem::create_directories(barrier);
  SetEnvironmentVariableA("HOST_BARRIER", barrier.string().c_str());
  const int code = Run(kHost, "render --jobs 3 m1 m2 m3 none m4 exit m5 m6 m7 m8");
  SetEnvironmentVariableA("HOST_BARRIER", nullptr);
  const std::string progress = Stderr();
  EXPECT_EQ(code, 3) << progress;
  std::set<std::string> workers;
  for (const char* member : {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"}) {
    const std::string line = "member " + std::string(member) + ", item 1: report made by ";
    const std::size_t at = progress.find(line);
    ASSERT_NE(at, std::string::npos) << member << "\n" << progress;
    EXPECT_EQ(Occurrences(progress, "member " + std::string(member) + ","), 1u) << progress;
    workers.insert(progress.substr(at + line.size(), progress.find('\n', at) - at - line.size()));
  }
  // Which worker makes which report is the batch's choice: a fake report
  // takes no time, so the first worker through the barrier may make them
  // all. The barrier shows the three side by side.
  EXPECT_LE(workers.size(), 3u) << progress;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(barrier),
                          std::filesystem::directory_iterator()),
            3)
      << "three workers, each logged on by itself";
  EXPECT_NE(progress.find("member exit, item 1: failed: its worker process stopped"),
            std::string::npos)
      << progress;
  EXPECT_NE(progress.find("made 8 of 10 reports (10 run: 1 without a report, 1 failed, 0 not "
                          "written; 0 already written, skipped)"),
            std::string::npos)
      << progress;
}

// A day's batch in small: 200 members over 4 worker processes, all four
// logged on side by side, every member reported once and by one of them,
// and one summary.
TEST_F(WineRenderBatch, FourWorkersRenderTwoHundredMembersEachOnce) {
  const std::filesystem::path barrier = folder_ / "barrier";
  std::filesystem::create_directories(barrier);
  SetEnvironmentVariableA("HOST_BARRIER", barrier.string().c_str());
  std::string members;
  for (int member = 1; member <= 200; ++member) members += " m" + std::to_string(member);
  const int code = Run(kHost, "render --jobs 4" + members);
  SetEnvironmentVariableA("HOST_BARRIER", nullptr);
  const std::string progress = Stderr();
  ASSERT_EQ(code, 0) << progress;
  std::set<std::string> workers;
  for (int member = 1; member <= 200; ++member) {
    const std::string line = "member m" + std::to_string(member) + ", item 1: report made by ";
    const std::size_t at = progress.find(line);
    ASSERT_NE(at, std::string::npos) << member << "\n" << progress;
    EXPECT_EQ(Occurrences(progress, "member m" + std::to_string(member) + ","), 1u) << member;
    workers.insert(progress.substr(at + line.size(), progress.find('\n', at) - at - line.size()));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(barrier),
                          std::filesystem::directory_iterator()),
            4)
      << "four workers, each logged on by itself";
  // The batch hands reports to whichever worker asks; the barrier above is
  // what shows the four side by side.
  EXPECT_LE(workers.size(), 4u) << progress;
  EXPECT_EQ(Occurrences(progress, "made 200 of 200 reports"), 1u) << progress;
}

TEST_F(WineRenderBatch, NoWorkerLoggedOnIsTheLogonExitCode) {
  SetEnvironmentVariableA("HOST_NO_LOGON", "1");
  const int code = Run(kHost, "render --jobs 2 m1 m2 m3");
  SetEnvironmentVariableA("HOST_NO_LOGON", nullptr);
  EXPECT_EQ(code, 1) << Stderr();
  EXPECT_NE(Stderr().find("kavrelin render: the logon failed"), std::string::npos) << Stderr();
}

// Two workers wait at their logon for a third that never comes; the batch
// process is ended meanwhile, and its workers end with it.
TEST_F(WineRenderBatch, WorkersEndWithTheBatchProcess) {
  const std::filesystem::path barrier = folder_ / "barrier";
  std::filesystem::create_directories(barrier);
  SetEnvironmentVariableA("HOST_BARRIER", barrier.string().c_str());
  std::wstring line =
      L"\"" + testing::LocalPath(KAVRELIN_BATCH_HOST).wstring() + L"\" render --jobs 3 m1 m2";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION batch{};
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &batch) != 0;
  SetEnvironmentVariableA("HOST_BARRIER", nullptr);
  ASSERT_TRUE(started);
  CloseHandle(batch.hThread);
  std::vector<HANDLE> workers;
  for (int poll = 0; poll < 600 && workers.size() < 2; ++poll) {  // up to 30 s
    Sleep(50);
    workers.clear();
    for (const auto& entry : std::filesystem::directory_iterator(barrier)) {
      const auto id = std::stoul(entry.path().filename().string().substr(6));  // "logon-"
      if (const HANDLE worker = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id))
        workers.push_back(worker);
    }
    if (workers.size() < 2)
      for (const HANDLE worker : workers) CloseHandle(worker);
  }
  TerminateProcess(batch.hProcess, 1);
  CloseHandle(batch.hProcess);
  ASSERT_EQ(workers.size(), 2u);
  for (const HANDLE worker : workers) {
    // Left alone, a worker would wait 60 s at its logon.
    EXPECT_EQ(WaitForSingleObject(worker, 30000), WAIT_OBJECT_0);
    TerminateProcess(worker, 1);
    CloseHandle(worker);
  }
}

// kavrelin.exe on the demo store, named as the server in the real registry,
// with the library's default account (SQLite takes any).
class WineRenderCommand : public WineRenderBatch {
 protected:
  void SetUp() override {
    store_.SetTemplate(
        "{\"kavrelin_template\": 1, \"name\": \"t\", \"title\": {\"height_um\": 5000, "
        "\"components\": [{\"kind\": \"field\", \"pipeline\": \"Pip_Rapor\", \"field\": "
        "\"KURUMUNVANI\", \"width_um\": 150000, \"height_um\": 5000}, {\"kind\": "
        "\"subreport\", \"pipeline\": \"adresler\", \"detail\": {\"height_um\": 5000, "
        "\"components\": [{\"kind\": \"memo\", \"text\": \"ADRES {adresler.ADRESNO}\", "
        "\"width_um\": 150000, \"height_um\": 5000}]}}]}}");
    std::ofstream(folder_ / "members.txt") << "1001\n1002\n1003\n9999\n1002\n";
    batch_ = "render --members \"" + (folder_ / "members.txt").string() +
             "\" --sql 1 --item 1 --out \"" + (folder_ / "sheet.txt").string() + "\"";
  }
  std::string Sheet(const std::string& member) {
    return folder_.Read("sheet-" + member + "-1.txt");
  }
  // The members whose reports a run's progress lines name.
  std::multiset<std::string> Rendered() {
    std::multiset<std::string> members;
    for (const char* member : {"1001", "1002", "1003", "9999"})
      for (std::size_t count = Occurrences(Stderr(), "] member " + std::string(member) + ",");
           count > 0; --count)
        members.insert(member);
    return members;
  }

  const std::string tool_ = testing::LocalPath(KAVRELIN_TOOL).string();
  testing::RegistryWriter settings_{"SOFTWARE\\VELMORA\\Kavrelin"};  // none: the defaults
  testing::HostStore store_;
  std::string batch_;
};

TEST_F(WineRenderCommand, JobsRenderEveryMemberOnceWithOneSummary) {
  // 9999 is no member: no report, and the exit code says so.
  ASSERT_EQ(Run(tool_, batch_ + " --jobs 3"), 3) << Stderr();
  EXPECT_EQ(Rendered(), (std::multiset<std::string>{"1001", "1002", "1003", "9999"})) << Stderr();
  EXPECT_NE(Stderr().find("made 3 of 4 reports (4 run: 1 without a report, 0 failed, 0 not "
                          "written; 0 already written, skipped)"),
            std::string::npos)
      << Stderr();
  EXPECT_EQ(Occurrences(Stderr(), "made 3 of 4 reports"), 1u) << Stderr();
  const std::map<std::string, std::string> addresses = {
      {"1001", "ADRES 70004"}, {"1002", "ADRES 70010"}, {"1003", "ADRES 70020"}};
  for (const auto& [member, address] : addresses)
    EXPECT_NE(Sheet(member).find(address), std::string::npos) << member << ": " << Sheet(member);
  for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
}

TEST_F(WineRenderCommand, ShardsWithJobsRenderEveryMemberOnceAndAReRunResumes) {
  std::multiset<std::string> rendered;
  for (const char* shard : {"1/2", "2/2"}) {
    // Shard 1/2 holds 1001 and 1003, shard 2/2 1002 and 9999 (no report).
    ASSERT_EQ(Run(tool_, batch_ + " --jobs 2 --shard " + shard),
              shard == std::string("1/2") ? 0 : 3)
        << Stderr();
    const std::multiset<std::string> share = Rendered();
    rendered.insert(share.begin(), share.end());
  }
  EXPECT_EQ(rendered, (std::multiset<std::string>{"1001", "1002", "1003", "9999"}));

  std::filesystem::remove(folder_ / "sheet-1002-1.txt");
  ASSERT_EQ(Run(tool_, batch_ + " --jobs 3 --resume"), 3) << Stderr();
  EXPECT_EQ(Rendered(), (std::multiset<std::string>{"1002", "9999"})) << Stderr();
  EXPECT_NE(Stderr().find("2 reports already written, skipped"), std::string::npos) << Stderr();
  EXPECT_NE(Sheet("1002").find("ADRES 70010"), std::string::npos);
}

// The store's shared picture ODA_LOGO (rb_resim, a BLOB through the i386
// SQLite driver) named twice by key: read by Kavrelin.dll and written once,
// the picture and its soft mask; a key the store does not hold prints an
// empty box and the log says why.
TEST_F(WineRenderCommand, AStoredPictureNamedByKeyIsWrittenOnce) {
  store_.SetTemplate(
      "{\"kavrelin_template\": 1, \"title\": {\"height_um\": 20000, \"components\": ["
      "{\"kind\": \"image\", \"key\": \"ODA_LOGO\", \"width_um\": 40000, \"height_um\": 18000},"
      "{\"kind\": \"image\", \"key\": \"ODA_LOGO\", \"left_um\": 50000, \"width_um\": 20000, "
      "\"height_um\": 9000},"
      "{\"kind\": \"image\", \"key\": \"IMZA\", \"left_um\": 80000, \"width_um\": 20000, "
      "\"height_um\": 9000}]}}");
  // On Windows the log goes to the debugger, and to the file named.
  settings_.Set("LogFile", testing::RegistryType::String, (folder_ / "kavrelin.log").string());
  const std::string pdf = (folder_ / "belge.pdf").string();
  ASSERT_EQ(Run(tool_, "render --member 1001 --sql 1 --item 1 --out \"" + pdf + "\""), 0)
      << Stderr();
  const std::string bytes = folder_.Read("belge.pdf");
  EXPECT_EQ(Occurrences(bytes, "/Subtype /Image"), 2u) << "one picture and its soft mask";
  EXPECT_EQ(Occurrences(bytes, "/Width 400 /Height 180"), 2u);
  const std::string log = folder_.Read("kavrelin.log");
  EXPECT_NE(log.find("template.title.components[2] (key IMZA): the store holds no picture of "
                     "this key; the box stays empty"),
            std::string::npos)
      << log;
}

TEST_F(WineRenderCommand, AFailedLogonInEveryWorkerIsTheExitCode) {
  testing::RegistryWriter server("SOFTWARE\\VELMORA\\APP");
  server.Set("ServerName", testing::RegistryType::String, "NoSuchDsn");
  EXPECT_EQ(Run(tool_, batch_ + " --jobs 2"), 1) << Stderr();
  EXPECT_NE(Stderr().find("kavrelin render: the logon failed"), std::string::npos) << Stderr();
}

}  // namespace
}  // namespace kavrelin
