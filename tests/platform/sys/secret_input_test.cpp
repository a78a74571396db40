#include "platform/sys/secret_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kavrelin::sys {
namespace {

// The first line of a stream as a password: its break (LF or CR LF) is no
// part of it, a CR inside it is, a last line without a break counts, and a
// stream with nothing in it is no line at all.
TEST(SecretInput, TheFirstLineWithoutItsBreak) {
  const std::string long_line(1000, 'x');  // beyond the room reserved at first
  const struct {
    std::string input;
    bool has_line;
    std::string line;
  } cases[] = {
      {"s3cret\n", true, "s3cret"},
      {"s3cret\r\nsecond\n", true, "s3cret"},
      {"last", true, "last"},
      {"a\rb\n", true, "a\rb"},
      {"\n", true, ""},
      {"", false, ""},
      {"ğüş çö\n", true, "ğüş çö"},
      {long_line + "\n", true, long_line},
  };
  for (const auto& entry : cases) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(entry.input.data(), 1, entry.input.size(), file);
    std::rewind(file);
    const std::optional<SecretText> line = ReadSecretLine(file);
    EXPECT_EQ(line.has_value(), entry.has_line) << entry.input;
    if (line) {
      EXPECT_EQ(std::string(line->View()), entry.line) << entry.input;
    }
    if (entry.input == "s3cret\r\nsecond\n") {
      EXPECT_EQ(std::fgetc(file), 's');  // nothing past the line is taken
    }
    std::fclose(file);
  }
}

}  // namespace
}  // namespace kavrelin::sys
