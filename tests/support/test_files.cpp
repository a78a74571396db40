/*
 * Small helpers for tests: names fit for files, whole-file reads, hex text, a line diff against a
 * golden, and programs run through the shell. Most stand alone, but RunProgram builds on RunShell
 * and leaves the program's output in files of the given folder. A TestFolder is emptied when made
 * and removed when destroyed, so its files last only as long as the object.
 */
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kavrelin::testing {

namespace {

// A line break ends a line and does not start another: "a\nb" and "a\nb\n" both give two lines,
// and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void AppendLines(std::string& out, char mark, const std::vector<std::string>& lines,
                 std::size_t from, std::size_t to, std::size_t max_lines) {
  for (std::size_t index = from; index < to && index < from + max_lines; ++index)
    out += mark + std::to_string(index + 1) + ": " + lines[index] + "\n";
  if (to - from > max_lines)
    out += mark + std::string(" ... ") + std::to_string(to - from - max_lines) + " more\n";
}

}  // namespace

std::string DifferingLines(const std::string& expected, const std::string& actual,
                           std::size_t max_lines) {
  if (expected == actual) return "";
  const std::vector<std::string> old_lines = Lines(expected);
  const std::vector<std::string> new_lines = Lines(actual);
  std::size_t first = 0;
  while (first < old_lines.size() && first < new_lines.size() &&
         old_lines[first] == new_lines[first])
    ++first;
  std::size_t old_end = old_lines.size();
  std::size_t new_end = new_lines.size();
  while (old_end > first && new_end > first && old_lines[old_end - 1] == new_lines[new_end - 1]) {
    --old_end;
    --new_end;
  }
  std::string out = "differs from the golden in lines " + std::to_string(first + 1) + " to " +
                    std::to_string(old_end) + " (golden) / " + std::to_string(new_end) +
                    " (now):\n";
  if (old_end - first == new_end - first) {
    // As many lines on both sides: only the pairs that differ.
    std::size_t shown = 0;
    for (std::size_t index = first; index < old_end; ++index) {
      if (old_lines[index] == new_lines[index]) continue;
      // The limit counts differing pairs, not lines passed over; equal lines in between were
      // skipped above.
      if (++shown > max_lines) {
        out += "... and more\n";
        break;
      }
      AppendLines(out, '-', old_lines, index, index + 1, 1);
      AppendLines(out, '+', new_lines, index, index + 1, 1);
    }
    return out;
  }
  AppendLines(out, '-', old_lines, first, old_end, max_lines);
  AppendLines(out, '+', new_lines, first, new_end, max_lines);
  if (old_end == first && new_end == first) out += "(only the final line break differs)\n";
  return out;
}

std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // There is no current test outside a running one, for example while static objects are built.
  if (info == nullptr) return "no_test";
  return SafeFileName(std::string(info->test_suite_name()) + "_" + info->name());
}

std::string SafeFileName(std::string name) {
  for (char& ch : name) {
    const bool plain =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    // Works byte by byte, so a UTF-8 letter of two bytes becomes "__", and different names can
    // meet: "a-b" and "a.b" both give "a_b".
    if (!plain) ch = '_';
  }
  return name;
}

std::string HexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside the digits. As
    // unsigned, 0xE9 splits into 14 and 9: "e9".
    const auto value = static_cast<unsigned char>(byte);
    hex += kDigits[value >> 4U];
    hex += kDigits[value & 15U];
  }
  return hex;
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
  // std::system returns a wait status, not an exit code: exit 2 gives 2, an end by signal 9 gives
  // 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
}

std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  // Appends by count, so NUL bytes in the output are kept; a read of 0 bytes ends the loop.
  while (const std::size_t size = std::fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, size);
  pclose(pipe);
  return output;
}

#ifndef _WIN32
int RunProgram(const std::filesystem::path& folder, const std::string& program,
               const std::string& arguments, const std::string& environment,
               const std::string& input) {
  // Single quotes let the path hold spaces; it must not hold a single quote itself.
  const auto quoted = [&](const char* name) { return "'" + (folder / name).string() + "'"; };
  // The temporary stream closes at the end of this statement, so the input is complete before the
  // shell opens it. The folder must already exist.
  std::ofstream(folder / "stdin", std::ios::binary) << input;
  // The caller's words come first because env takes options such as -u only before its
  // assignments; ASAN_OPTIONS, coming later, overrides one given there.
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
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kavrelin::testing
