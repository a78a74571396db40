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

std::string Utf16(const std::u16string& text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// A password piped to kavrelin config: a byte order mark says what the
// text is, and what cannot be a password is refused with why (the limit
// named), never with the text.
TEST(SecretInput, APasswordIsReadAsItsEncodingSaysOrRefusedWithWhy) {
  const std::string megabyte(1 << 20, 'p');
  const std::string longest(kLongestPassword, 'p');
  const struct {
    std::string input;
    const char* password;  // nullptr: refused
    const char* why;
  } cases[] = {
      {"Gizli Şifre\n", "Gizli Şifre", ""},
      {"\xEF\xBB\xBFGizli\r\n", "Gizli", ""},
      {Utf16(u"Gizli Şifre\r\n", false), "Gizli Şifre", ""},
      {Utf16(u"Gizli \U0001F511\n", true), "Gizli \xF0\x9F\x94\x91", ""},
      {longest + "\n", longest.c_str(), ""},
      {std::string("giz\0li\n", 7), nullptr, "holds a NUL character"},
      {std::string("\0", 1), nullptr, "holds a NUL character"},
      {Utf16(std::u16string(u"gi\0z", 4), false), nullptr, "holds a NUL character"},
      {"\n", nullptr, "is empty (to remove the password, use --clear-password)"},
      {"", nullptr, "is missing"},
      {"\xEF\xBB\xBF\n", nullptr, "is empty"},
      {longest + "p\n", nullptr, "is longer than 1024 bytes"},
      {megabyte, nullptr, "is longer than 1024 bytes"},
      {megabyte + "\n", nullptr, "is longer than 1024 bytes"},
      {"\xFF\xFEg", nullptr, "ends in the middle of a UTF-16 character"},
      {Utf16(u"\xD800x", false), nullptr, "is not valid UTF-16"},
      {"\xFE\xFF\xD8\x00\n", nullptr, "ends in the middle"},
      {"\xDD\xFEifre\n", nullptr, "is not UTF-8 text"},  // Windows-1254 bytes
  };
  for (const auto& entry : cases) {
    const std::string label = entry.input.substr(0, 24);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(entry.input.data(), 1, entry.input.size(), file);
    std::rewind(file);
    try {
      const SecretText password = ReadPasswordInput(file);
      ASSERT_NE(entry.password, nullptr) << label << ": read as " << password.View();
      EXPECT_EQ(std::string(password.View()), entry.password) << label;
    } catch (const std::runtime_error& error) {
      const std::string said = error.what();
      ASSERT_EQ(entry.password, nullptr) << label << ": " << said;
      EXPECT_EQ(said.rfind("the password on standard input " + std::string(entry.why), 0), 0u)
          << said;
      EXPECT_EQ(said.find("gi"), std::string::npos) << said;
      // Reading stops at the limit: most of a megabyte is left unread.
      if (entry.input.size() > 2 * kLongestPassword) {
        EXPECT_NE(std::fgetc(file), EOF);
      }
    }
    std::fclose(file);
  }
}

}  // namespace
}  // namespace kavrelin::sys
