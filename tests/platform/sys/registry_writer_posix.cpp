// The .reg file back end: every Set rewrites the file with all values so far.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::testing {
namespace {

// key_present tells a missing key from a key without values: when it is false, Write leaves out
// the section line as well. The data in lines is already in .reg syntax.
struct State {
  std::string file;
  bool key_present = true;
  std::map<std::string, std::string> lines;  // value name -> data text
};

// One State serves the whole process and constructing a writer resets it, so use one writer at a
// time.
State& TheState() {
  static State state;
  return state;
}

std::string Hex(const std::string& bytes) {
  std::string text;
  char part[4];
  for (size_t index = 0; index < bytes.size(); ++index) {
    // The cast keeps a byte such as 0xC3 from being sign-extended to ffffffc3 where char is
    // signed; two digits and the NUL then fit in part.
    std::snprintf(part, sizeof part, "%02x", static_cast<unsigned char>(bytes[index]));
    // The comma goes in before the line break, so a broken line ends in ",\". With 40 bytes the
    // breaks fall before indexes 16 and 32.
    if (index > 0) text += ',';
    // A long list goes on over lines, as regedit writes it.
    if (index > 0 && index % 16 == 0) text += "\\\n  ";
    text += part;
  }
  return text;
}

// Low byte first: "X" becomes 58 00 and then the terminator 00 00. With multi, "one\ntwo" gets a
// zero unit between its parts and two at the end, one closing "two" and one closing the list.
std::string Utf16Zero(const std::string& utf8, bool multi) {
  std::string bytes;
  for (char character : utf8) {
    // The tests' texts are ASCII; each character is one UTF-16 unit.
    bytes.push_back(character == '\n' && multi ? '\0' : character);
    bytes.push_back('\0');
  }
  bytes.append(multi ? 4 : 2, '\0');
  return bytes;
}

void Write(const std::string& key_path) {
  const State& state = TheState();
  // The stream closes when the function returns, so the file is complete before a test reads it.
  std::ofstream file(state.file, std::ios::binary | std::ios::trunc);
  file << "Windows Registry Editor Version 5.00\r\n\r\n";
  if (!state.key_present) return;
  file << "[HKEY_LOCAL_MACHINE\\" << key_path << "]\r\n";
  for (const auto& [name, data] : state.lines) file << '"' << name << "\"=" << data << "\r\n";
}

}  // namespace

RegistryWriter::RegistryWriter(std::string key_path) : key_path_(std::move(key_path)) {
  State& state = TheState();
  // Drops the values of an earlier test and sets key_present again, so the first Write gives an
  // empty key.
  state = State{};
  state.file = SqliteStore(CurrentTestName() + "-registry").Folder() + "/registry.reg";
  setenv("KAVRELIN_REGISTRY", state.file.c_str(), 1);
  Write(key_path_);
}

RegistryWriter::~RegistryWriter() { unsetenv("KAVRELIN_REGISTRY"); }

void RegistryWriter::Set(const std::string& name, RegistryType type, const std::string& data) {
  std::string text;
  switch (type) {
    case RegistryType::String: {
      text = "\"";
      for (char character : data) {
        // The data a"b\c is written as "a\"b\\c".
        if (character == '"' || character == '\\') text += '\\';
        text += character;
      }
      text += '"';
      break;
    }
    case RegistryType::ExpandString:
      text = "hex(2):" + Hex(Utf16Zero(data, false));
      break;
    case RegistryType::MultiString:
      text = "hex(7):" + Hex(Utf16Zero(data, true));
      break;
    case RegistryType::Binary:
      text = "hex:" + Hex(data);
      break;
    case RegistryType::Dword:
      // Thrown before the state changes, so the file stays as it was.
      throw std::logic_error("use SetDword");
  }
  TheState().key_present = true;
  TheState().lines[name] = text;
  Write(key_path_);
}

void RegistryWriter::SetDword(const std::string& name, uint32_t value) {
  char text[32];
  // Eight hex digits: 42 gives dword:0000002a.
  std::snprintf(text, sizeof text, "dword:%08x", value);
  TheState().key_present = true;
  TheState().lines[name] = text;
  Write(key_path_);
}

void RegistryWriter::DeleteKey() {
  TheState().key_present = false;
  // Without this, a later Set would bring the deleted values back along with the key.
  TheState().lines.clear();
  Write(key_path_);
}

}  // namespace kavrelin::testing
