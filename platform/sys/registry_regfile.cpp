// The registry off Windows: a "Windows Registry Editor Version 5.00" file,
// as regedit exports it (UTF-16 with a byte-order mark, or UTF-8), whose path
// is in KAVRELIN_REGISTRY, else /etc/kavrelin/registry.reg. The file is read anew on every call, so
// an administrator's edit takes effect at the next logon. Values are kept as Windows keeps them (a
// type and its bytes) and read back the way the Win32 back end reads them.
#include "platform/sys/registry_regfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/ascii_case.h"
#include "platform/sys/code_page.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_value.h"

namespace kavrelin::sys {
namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";

// A value in its stored form. ParseData fills it without judging the type, and DecodeRegistryValue
// interprets it only when that value is asked for.
struct RawValue {
  uint32_t type = 0;
  std::string bytes;
};

// Key paths and value names are matched without regard to ASCII case.
std::string Folded(std::string text) { return LowerAscii(std::move(text)); }

// Every parse and lookup error leaves through here, which keeps RegistryError the one exception
// type for them. Being noreturn, it can also end a function that must return a value.
[[noreturn]] void Fail(uint32_t code) { throw RegistryError(SystemErrorMessage(code), code); }

// The system's text for a corrupt file, and where and why, for the
// administrator who has to mend it.
[[noreturn]] void FailAt(const std::string& detail) {
  throw RegistryError(SystemErrorMessage(kErrorBadDb) + " (" + detail + ")", kErrorBadDb);
}

// Builds the stored form of a string: each unit low byte first, then a two-byte zero terminator.
// "A" becomes 41 00 00 00.
std::string Utf16Bytes(const std::string& utf8) {
  std::string bytes;
  for (char16_t unit : Utf8ToUtf16(utf8)) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(2, '\0');
  return bytes;
}

// Gives the text as UTF-8 whichever encoding the file has. FF FE marks UTF-16 with the low byte
// first; anything else is taken as UTF-8 already.
std::string DecodeFile(const std::string& raw) {
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
      static_cast<unsigned char>(raw[1]) == 0xFE) {
    std::u16string wide;
    for (size_t index = 2; index + 1 < raw.size(); index += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[index]) |
                                           (static_cast<unsigned char>(raw[index + 1]) << 8)));
    }
    return Utf16ToUtf8(wide);
  }
  // The mark has to go, or the first line would not equal the header.
  if (raw.rfind("\xEF\xBB\xBF", 0) == 0) return raw.substr(3);
  return raw;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream stream(text);
  while (std::getline(stream, line)) {
    // Removes the CR of a CR LF break and trailing blanks, so that later tests on a line's last
    // character, for a closing bracket or a continuing backslash, see the real one.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A quoted string starting at text[index] (the opening quote); regedit
// escapes only the backslash and the quote.
std::string Quoted(const std::string& text, size_t& index) {
  // On return index is just past the closing quote, so the caller can check what follows it.
  if (index >= text.size() || text[index] != '"') Fail(kErrorBadDb);
  std::string out;
  for (++index; index < text.size(); ++index) {
    // The character after a backslash is taken as it is, so an escaped quote does not end the
    // string and two backslashes give one.
    if (text[index] == '\\' && index + 1 < text.size()) {
      out.push_back(text[++index]);
    } else if (text[index] == '"') {
      ++index;
      return out;
    } else {
      out.push_back(text[index]);
    }
  }
  // The text ran out before a closing quote.
  Fail(kErrorBadDb);
}

// Turns a comma-separated list such as 0d,0A into the bytes 0D 0A. Digits collect until a comma or
// the end of the list flushes them as one byte.
std::string HexBytes(const std::string& list) {
  std::string bytes;
  std::string digits;
  auto flush = [&]() {
    // An empty group adds nothing, so a trailing comma does no harm.
    if (digits.empty()) return;
    if (digits.size() > 2) Fail(kErrorBadDb);
    bytes.push_back(static_cast<char>(std::stoul(digits, nullptr, 16)));
    digits.clear();
  };
  for (char character : list) {
    if (std::isxdigit(static_cast<unsigned char>(character))) {
      digits.push_back(character);
    } else if (character == ',') {
      flush();
    } else if (character != ' ' && character != '\t' && character != '\\') {
      Fail(kErrorBadDb);
    }
  }
  // The last byte has no comma after it and would be lost without this.
  flush();
  return bytes;
}

// Chooses the type by the prefix of the text after the equals sign, which is matched in lower case
// only.
RawValue ParseData(const std::string& data) {
  RawValue value;
  if (!data.empty() && data.front() == '"') {
    size_t index = 0;
    value.type = kRegSz;
    value.bytes = Utf16Bytes(Quoted(data, index));
    // Anything left after the closing quote makes the line corrupt.
    if (index != data.size()) Fail(kErrorBadDb);
  } else if (data.rfind("dword:", 0) == 0) {
    const std::string digits = data.substr(6);
    // Checked before std::stoul, which would throw its own exceptions on empty or oversized text
    // and would accept a sign or a 0x prefix. Eight digits at most also keep the number within 32
    // bits.
    if (digits.empty() || digits.size() > 8 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      Fail(kErrorBadDb);
    }
    const auto raw = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    value.type = kRegDword;
    // Stored low byte first, as DecodeRegistryValue expects: dword:0000010a becomes 0A 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
      value.bytes.push_back(static_cast<char>((raw >> shift) & 0xFF));
  } else if (data.rfind("hex:", 0) == 0) {
    value.type = kRegBinary;
    value.bytes = HexBytes(data.substr(4));
  } else if (data.rfind("hex(", 0) == 0) {
    const size_t close = data.find("):");
    // For hex(2): the parenthesis is at 5 and the type is the one character at 4; a position of 4
    // means the type is empty.
    if (close == std::string::npos || close == 4) Fail(kErrorBadDb);
    const std::string type = data.substr(4, close - 4);
    // A type is a 32-bit number: more than eight digits is a corrupt file.
    if (type.size() > 8 || type.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      Fail(kErrorBadDb);
    value.type = static_cast<uint32_t>(std::stoul(type, nullptr, 16));
    value.bytes = HexBytes(data.substr(close + 2));
  } else {
    Fail(kErrorBadDb);
  }
  return value;
}

class RegFile {
 public:
  explicit RegFile(const std::string& text) {
    const std::vector<std::string> lines = Lines(DecodeFile(text));
    size_t index = 0;
    while (index < lines.size() && lines[index].empty()) ++index;
    if (index == lines.size() || lines[index] != kHeader) {
      FailAt(std::string("the file does not begin with the line \"") + kHeader +
             "\", which a registry file must have, as regedit writes it; the keys follow it in "
             "[brackets], each value as \"Name\"=\"text\"");
    }
    for (++index; index < lines.size(); ++index) {
      try {
        ReadLine(lines, index);
      } catch (const RegistryError&) {
        // Every failure of a line is a corrupt file (kErrorBadDb).
        FailAt("line " + std::to_string(index + 1) +
               " is no key, value or comment of the form regedit writes");
      }
    }
  }

  bool HasKey(const std::string& path) const { return keys_.count(path) != 0; }
  // The pointer is into this object's map and is valid only while the RegFile lives. Null means
  // that the key holds no such value, whether or not the key exists.
  const RawValue* Find(const std::string& path, const std::string& name) const {
    const auto key = values_.find(path);
    if (key == values_.end()) return nullptr;
    const auto value = key->second.find(name);
    return value == key->second.end() ? nullptr : &value->second;
  }

 private:
  // One line of the file, or a value's lines that go on with a backslash
  // (index is left at the last of them).
  void ReadLine(const std::vector<std::string>& lines, size_t& index) {
    std::string line = lines[index];
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
      if (line.back() != ']') Fail(kErrorBadDb);
      std::string path = line.substr(1, line.size() - 2);
      if (!path.empty() && path.front() == '-') {
        DeleteKey(Folded(path.substr(1)));
        in_key_ = false;
        return;
      }
      while (!path.empty() && path.back() == '\\') path.pop_back();
      current_ = Folded(path);
      AddKey(current_);
      in_key_ = true;
      return;
    }
    if (!in_key_) Fail(kErrorBadDb);
    // Hex data may go on over lines that end with a backslash.
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
           index + 1 < lines.size()) {
      line.pop_back();
      std::string next = lines[++index];
      next.erase(0, next.find_first_not_of(" \t"));
      line += next;
    }
    AddValueLine(current_, line);
  }

  // Adds the parents as well, since opening one of them must succeed even if it has no section of
  // its own: a\b\c adds a, a\b and a\b\c.
  void AddKey(const std::string& path) {
    for (size_t slash = path.find('\\'); slash != std::string::npos;
         slash = path.find('\\', slash + 1)) {
      keys_.insert(path.substr(0, slash));
    }
    keys_.insert(path);
  }

  void DeleteKey(const std::string& path) {
    for (auto it = keys_.begin(); it != keys_.end();) {
      // The backslash in the prefix limits the match to subkeys: deleting a\app removes a\app\x
      // but leaves a\apple.
      if (*it == path || it->rfind(path + "\\", 0) == 0) {
        // Must come before the erase below, which destroys the string that the iterator refers to.
        values_.erase(*it);
        it = keys_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void AddValueLine(const std::string& key, const std::string& line) {
    size_t index = 0;
    std::string name;
    // The at sign stands for the key's default value, kept under the empty name, so asking for an
    // empty value_name finds it.
    if (line.front() == '@') {
      index = 1;
    } else {
      name = Quoted(line, index);
    }
    if (index >= line.size() || line[index] != '=') Fail(kErrorBadDb);
    const std::string data = line.substr(index + 1);
    if (data == "-") {
      values_[key].erase(Folded(name));
      return;
    }
    values_[key][Folded(name)] = ParseData(data);
  }

  std::string current_;  // the key the value lines belong to
  bool in_key_ = false;
  // Every known key, including those without values, which have no entry in values_; this is what
  // tells a missing key from a missing value.
  std::set<std::string> keys_;
  std::map<std::string, std::map<std::string, RawValue>> values_;
};

// KAVRELIN_REGISTRY, else the system-wide file.
std::string RegistryFilePath() {
  const char* path = std::getenv("KAVRELIN_REGISTRY");
  return path != nullptr && *path != '\0' ? path : kDefaultRegistryFile;
}

// O_NONBLOCK, then fstat: a FIFO named as the registry file is refused at
// once rather than holding the logon until something writes to it.
std::string ReadRegistryFile() {
  const std::string path = RegistryFilePath();
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) Fail(errno == EACCES ? kErrorAccessDenied : kErrorFileNotFound);
  struct stat status {};
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(file);
    throw RegistryError(
        SystemErrorMessage(kErrorCantRead) + " (" + path + " is not a regular file)",
        kErrorCantRead);
  }
  std::string content;
  char chunk[65536];
  ssize_t count = 0;
  while ((count = ::read(file, chunk, sizeof chunk)) > 0)
    content.append(chunk, static_cast<size_t>(count));
  ::close(file);
  if (count < 0) Fail(kErrorCantRead);
  return content;
}

class RegFileRegistry final : public Registry {
 public:
  RegistryValue GetRegistryData(RegistryRoot root, const std::string& key_path,
                                const std::string& value_name) override {
    return ReadRegFileValue(ReadRegistryFile(), root, key_path, value_name);
  }

  std::string Source() const override {
    const char* path = std::getenv("KAVRELIN_REGISTRY");
    if (path == nullptr || *path == '\0') {
      return std::string("the registry file ") + kDefaultRegistryFile +
             " (the default; KAVRELIN_REGISTRY names another)";
    }
    return std::string("the registry file ") + path + ", named by KAVRELIN_REGISTRY";
  }
};

}  // namespace

RegistryValue ReadRegFileValue(const std::string& file_text, RegistryRoot root,
                               const std::string& key_path, const std::string& value_name) {
  std::string path = key_path;
  if (!path.empty() && path.front() == '\\') path.erase(0, 1);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  const std::string root_name =
      root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
  const std::string full = Folded(path.empty() ? root_name : root_name + "\\" + path);

  const RegFile file(file_text);
  // The key is checked first because a missing key and a missing value have different error codes.
  if (!file.HasKey(full)) Fail(kErrorFileNotFound);
  const RawValue* raw = file.Find(full, Folded(value_name));
  if (raw == nullptr) Fail(kErrorCantRead);
  // A type the decoder does not read, such as hex(7), parses without error and fails only here,
  // when its value is requested.
  return DecodeRegistryValue(raw->type, raw->bytes);
}

std::unique_ptr<Registry> CreateRegistry() { return std::make_unique<RegFileRegistry>(); }

std::string SystemErrorMessage(uint32_t code) {
  switch (code) {
    case kErrorFileNotFound:
      return "The system cannot find the file specified.";
    case kErrorAccessDenied:
      return "Access is denied.";
    case kErrorBadDb:
      return "The configuration registry database is corrupt.";
    case kErrorCantRead:
      return "The configuration registry key could not be read.";
    default:
      return "System error " + std::to_string(code);
  }
}

}  // namespace kavrelin::sys
