// Files of a test: a folder of its own that goes when the test ends, and a
// file read back whole. Paths are this program's own (under Wine, Windows
// paths; see local_path.h for Unix ones).
#pragma once

#include <filesystem>
#include <string>

namespace kavrelin::testing {

// "Suite_Test" of the running GoogleTest test, safe as a file name.
std::string CurrentTestName();

// `name` with every character but ASCII letters and digits made '_'.
std::string SafeFileName(std::string name);

// The file's bytes; "" when it cannot be read, so that a file the program
// under test did not write fails the assertion that reads it (unlike
// sys::ReadFileText, which throws).
std::string ReadFileOrEmpty(const std::filesystem::path& path);

// The bytes as lower-case hexadecimal digits, two a byte (for X'...' and
// decode('...', 'hex') literals of test stores).
std::string HexOf(const std::string& bytes);

// The lines where `actual` differs from `expected` (a golden): the first
// and last differing line and what lies between (only the lines that differ
// when both sides have as many), "-" for the golden's and
// "+" for the actual's, each numbered, at most `max_lines` of each. "" when
// the two are equal. Compare with EXPECT_EQ(DifferingLines(...), "") so a
// failure prints the change alone, not two whole files.
std::string DifferingLines(const std::string& expected, const std::string& actual,
                           std::size_t max_lines = 40);

// Runs a command line through the shell (std::system); its exit code, or
// 128 + the signal that ended it (as a POSIX shell reports one).
int RunShell(const std::string& command);

// What a command line run through the shell writes to its standard output;
// "" when it cannot be started.
std::string CommandOutput(const std::string& command);

#ifndef _WIN32
// A program as a user runs it from a shell: `program arguments` (arguments
// are shell words) with `environment` before it (env's words: VAR=value,
// -u VAR), standard input from <folder>/stdin holding `input`, standard
// output and errors in <folder>/stdout and <folder>/stderr; its exit code
// (RunShell). LeakSanitizer is off in the program: at exit it would report
// the caches of fontconfig and of the unloaded ODBC driver, and the
// instances a failed logon leaves; the in-process tests check the library's
// own memory.
int RunProgram(const std::filesystem::path& folder, const std::string& program,
               const std::string& arguments, const std::string& environment = "",
               const std::string& input = "");
#endif

// <parent>/<name>, fresh and empty (whatever an earlier run left there is
// removed first), and removed with its contents when the object goes.
class TestFolder {
 public:
  explicit TestFolder(const std::filesystem::path& parent,
                      const std::string& name = CurrentTestName());
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string String() const { return path_.string(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // A file of the folder read back whole; "" when there is none.
  std::string Read(const std::filesystem::path& name) const {
    return ReadFileOrEmpty(path_ / name);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kavrelin::testing
