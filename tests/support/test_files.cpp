/*
 * Runs commands for the tests and collects what they print through a folder that belongs to one
 * test. RunProgram puts the input into that folder, lets the shell redirect both outputs beside it
 * and leaves the decoding of the status to RunShell; ReadFileOrEmpty then brings the results back.
 * The TestFolder has to be built before RunProgram is called, because the redirections need its
 * directory to exist.
 */
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kavrelin::testing {

std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return "no_test";
  // A parameterized test has slashes in its names: Inst/Suite and Case/0 become Inst_Suite_Case_0.
  return SafeFileName(std::string(info->test_suite_name()) + "_" + info->name());
}

std::string SafeFileName(std::string name) {
  for (char& ch : name) {
    const bool plain =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!plain) ch = '_';
  }
  return name;
}

std::string ReadFileOrEmpty(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
#ifdef _WIN32
  return status;
#else
  // The wait status packs both cases: an exit with 2 gives 2, an end by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
}

#ifndef _WIN32
int RunProgram(const std::filesystem::path& folder, const std::string& program,
               const std::string& arguments, const std::string& environment,
               const std::string& input) {
  const auto quoted = [&](const char* name) { return "'" + (folder / name).string() + "'"; };
  std::ofstream(folder / "stdin", std::ios::binary) << input;
  return RunShell("env " + environment + " ASAN_OPTIONS=detect_leaks=0 '" + program + "' " +
                  arguments + " <" + quoted("stdin") + " >" + quoted("stdout") + " 2>" +
                  quoted("stderr"));
}
#endif

TestFolder::TestFolder(const std::filesystem::path& parent, const std::string& name)
    : path_(parent / name) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TestFolder::~TestFolder() {
  // Under Wine a program that just ended may still hold a file for a moment:
  // what cannot go now goes with the next run's folder.
  std::error_code ignored;
  // The error_code overload does not throw on a failed removal; an exception leaving a destructor
  // would end the process.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kavrelin::testing
