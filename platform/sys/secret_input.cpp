#include "platform/sys/secret_input.h"

#include <stdexcept>
#include <string>

#include "platform/sys/utf8.h"

namespace kavrelin::sys {
namespace {

// Room for any password a person types, so the line is not moved while it
// grows (a move would wipe the old block, but need not happen at all).
constexpr std::size_t kLineRoom = 256;

}  // namespace

std::optional<SecretText> ReadSecretLine(std::FILE* in) {
  std::setvbuf(in, nullptr, _IONBF, 0);
  SecretText line;
  line.Reserve(kLineRoom);
  bool any = false;
  bool pending_return = false;  // a CR is part of the line unless LF follows
  for (int next = std::fgetc(in); next != EOF; next = std::fgetc(in)) {
    any = true;
    if (next == '\n') return line;
    if (pending_return) line.PushBack('\r');
    pending_return = next == '\r';
    if (!pending_return) line.PushBack(static_cast<char>(next));
  }
  if (!any) return std::nullopt;
  return line;
}

namespace {

[[noreturn]] void Refuse(const std::string& why) {
  throw std::runtime_error("the password on standard input " + why);
}

std::string TooLong() {
  return "is longer than " + std::to_string(kLongestPassword) + " bytes; refused";
}

void AppendCodePoint(SecretText& out, char32_t code_point) {
  char bytes[4];
  std::size_t count = 0;
  if (code_point < 0x80) {
    bytes[count++] = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    bytes[count++] = static_cast<char>(0xC0 | (code_point >> 6));
    bytes[count++] = static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    bytes[count++] = static_cast<char>(0xE0 | (code_point >> 12));
    bytes[count++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    bytes[count++] = static_cast<char>(0xF0 | (code_point >> 18));
    bytes[count++] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  out.Append(std::string_view(bytes, count));
  WipeMemory(bytes, sizeof bytes);
}

// The bytes of in, after the few that were read to look for a byte order
// mark and were not one.
class InputBytes {
 public:
  explicit InputBytes(std::FILE* in) : in_(in) {}
  ~InputBytes() { WipeMemory(held_, sizeof held_); }
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  int Next() { return next_ < count_ ? held_[next_++] : std::fgetc(in_); }
  void Unread(int byte) {
    if (byte != EOF) held_[count_++] = byte;
  }

 private:
  std::FILE* in_;
  int held_[3] = {};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

// One UTF-16 code unit, in the order big_endian says; EOF at the end (an
// odd last byte is refused).
long NextUnit(InputBytes& in, bool big_endian) {
  const int first = in.Next();
  if (first == EOF) return EOF;
  const int second = in.Next();
  if (second == EOF) Refuse("ends in the middle of a UTF-16 character; refused");
  return big_endian ? (first << 8) | second : (second << 8) | first;
}

// The first line of UTF-16 text (after its byte order mark), as UTF-8.
SecretText ReadUtf16Line(InputBytes& in, bool big_endian) {
  SecretText line;
  line.Reserve(kLongestPassword + 4);
  bool pending_return = false;
  long unit = NextUnit(in, big_endian);
  for (; unit != EOF && unit != '\n'; unit = NextUnit(in, big_endian)) {
    if (pending_return) line.PushBack('\r');
    pending_return = unit == '\r';
    if (pending_return) continue;
    auto code_point = static_cast<char32_t>(unit);
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      const long low = NextUnit(in, big_endian);
      if (low < 0xDC00 || low > 0xDFFF) Refuse("is not valid UTF-16; refused");
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
    } else if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
      Refuse("is not valid UTF-16; refused");
    }
    AppendCodePoint(line, code_point);
    if (line.Size() > kLongestPassword) Refuse(TooLong());
  }
  if (pending_return && unit == EOF) line.PushBack('\r');
  return line;
}

// The first line of 8-bit text, read no further than one byte past the
// limit.
SecretText ReadByteLine(InputBytes& in) {
  SecretText line;
  line.Reserve(kLongestPassword + 4);
  bool pending_return = false;
  int next = in.Next();
  for (; next != EOF && next != '\n'; next = in.Next()) {
    if (pending_return) line.PushBack('\r');
    pending_return = next == '\r';
    if (!pending_return) line.PushBack(static_cast<char>(next));
    if (line.Size() > kLongestPassword) Refuse(TooLong());
  }
  if (pending_return && next == EOF) line.PushBack('\r');
  return line;
}

// Reads the byte order mark, if there is one: the text's encoding.
enum class Encoding { Nothing, Utf8, Utf16Little, Utf16Big };
Encoding ReadByteOrderMark(InputBytes& in) {
  const int first = in.Next();
  if (first == EOF) return Encoding::Nothing;
  if (first == 0xFF || first == 0xFE) {
    const int second = in.Next();
    if (first == 0xFF && second == 0xFE) return Encoding::Utf16Little;
    if (first == 0xFE && second == 0xFF) return Encoding::Utf16Big;
    in.Unread(first);
    in.Unread(second);
  } else if (first == 0xEF) {
    const int second = in.Next();
    const int third = second == 0xBB ? in.Next() : EOF;
    if (third == 0xBF) return Encoding::Utf8;
    in.Unread(first);
    in.Unread(second);
    in.Unread(third);
  } else {
    in.Unread(first);
  }
  return Encoding::Utf8;
}

}  // namespace

SecretText ReadPasswordInput(std::FILE* in) {
  std::setvbuf(in, nullptr, _IONBF, 0);
  InputBytes bytes(in);
  const Encoding encoding = ReadByteOrderMark(bytes);
  if (encoding == Encoding::Nothing) Refuse("is missing: standard input held nothing");
  const SecretText line = encoding == Encoding::Utf8
                              ? ReadByteLine(bytes)
                              : ReadUtf16Line(bytes, encoding == Encoding::Utf16Big);
  const std::string_view text = line.View();
  if (text.find('\0') != std::string_view::npos) Refuse("holds a NUL character; refused");
  if (!IsValidUtf8(text))
    Refuse("is not UTF-8 text (nor UTF-16 with its byte order mark); refused");
  if (text.empty()) Refuse("is empty (to remove the password, use --clear-password)");
  return SecretText(text);
}

}  // namespace kavrelin::sys
