// The registry seam against this build's real back end: a .reg file
// natively, the Windows registry under Wine.
#include "platform/sys/registry.h"

#include <gtest/gtest.h>

#include "tests/platform/sys/registry_writer.h"

namespace kavrelin::sys {
namespace {

using testing::RegistryType;
using testing::RegistryWriter;

// Written without a leading backslash, as RegistryWriter wants it. The first test puts one in
// front when reading and the others do not, so both spellings of a path are covered.
constexpr const char* kKey = "SOFTWARE\\VELMORA\\KavrelinRegistryTest";

// type and data are what the writer stores; kind and text are what the read must give back.
struct ValueCase {
  const char* label;
  RegistryType type;
  std::string data;
  RegistryValue::Kind kind;
  std::string text;
};

TEST(Registry, EachValueTypeReadsAsStored) {
  // The binary rows give the length 6 because a std::string made from the literal alone would end
  // at the NUL after ORCL. The 40-byte row is longer than the 16 bytes the .reg writer puts on one
  // line.
  const ValueCase cases[] = {
      {"string", RegistryType::String, "KAVRELIN_DEMO", RegistryValue::Kind::Text, "KAVRELIN_DEMO"},
      {"string with quote and backslash", RegistryType::String, "a\"b\\c",
       RegistryValue::Kind::Text, "a\"b\\c"},
      {"empty string", RegistryType::String, "", RegistryValue::Kind::Text, ""},
      {"expandable, not expanded", RegistryType::ExpandString, "%SystemRoot%\\db",
       RegistryValue::Kind::Text, "%SystemRoot%\\db"},
      {"binary, one character per byte", RegistryType::Binary, std::string("ORCL\0x", 6),
       RegistryValue::Kind::Bytes, std::string("ORCL\0x", 6)},
      {"long binary over several lines", RegistryType::Binary, std::string(40, 'k'),
       RegistryValue::Kind::Bytes, std::string(40, 'k')},
  };
  // One writer serves all rows: each Set replaces "Value", so a read sees the current row's data.
  RegistryWriter writer(kKey);
  for (const ValueCase& value_case : cases) {
    SCOPED_TRACE(value_case.label);
    writer.Set("Value", value_case.type, value_case.data);
    const RegistryValue value = CreateRegistry()->GetRegistryData(
        RegistryRoot::LocalMachine, std::string("\\") + kKey, "Value");
    EXPECT_EQ(value.kind, value_case.kind);
    EXPECT_EQ(value.ToText(), value_case.text);
  }
}

TEST(Registry, DwordIsSignedDecimal) {
  RegistryWriter writer(kKey);
  // Made before anything is stored and kept for all three reads, so a registry that held on to
  // what it saw at creation would fail here.
  const std::unique_ptr<Registry> registry = CreateRegistry();
  // 0xFFFFFFFE is 4294967294 unsigned; read as a signed 32-bit number it is 4294967294 -
  // 4294967296 = -2.
  for (const auto& [stored, text] :
       {std::pair<uint32_t, const char*>{42, "42"}, {0xFFFFFFFEu, "-2"}, {0, "0"}}) {
    writer.SetDword("Value", stored);
    const RegistryValue value =
        registry->GetRegistryData(RegistryRoot::LocalMachine, kKey, "Value");
    EXPECT_EQ(value.kind, RegistryValue::Kind::Integer);
    EXPECT_EQ(value.ToText(), text);
  }
}

TEST(Registry, ValueNamesAndKeysIgnoreCase) {
  RegistryWriter writer(kKey);
  writer.Set("ServerName", RegistryType::String, "X");
  EXPECT_EQ(CreateRegistry()
                ->GetRegistryData(RegistryRoot::LocalMachine,
                                  "software\\velmora\\kavrelinregistrytest", "SERVERNAME")
                .ToText(),
            "X");
}

// Passes only if the read throws RegistryError with this code and the system's own text for it. A
// read that returns is recorded as a failure, and another exception type is not caught here.
void ExpectFailure(const std::string& key, const std::string& name, uint32_t code) {
  try {
    CreateRegistry()->GetRegistryData(RegistryRoot::LocalMachine, key, name);
    ADD_FAILURE() << "no error for " << key << " / " << name;
  } catch (const RegistryError& error) {
    EXPECT_EQ(error.Code(), code);
    EXPECT_EQ(std::string(error.what()), SystemErrorMessage(code));
    EXPECT_FALSE(std::string(error.what()).empty());
  }
}

TEST(Registry, FailuresCarryTheSystemText) {
  RegistryWriter writer(kKey);
  writer.Set("Multi", RegistryType::MultiString, "one\ntwo");
  writer.Set("Present", RegistryType::String, "x");
  // A value that exists but has an unsupported type gives the same code as a missing name; only a
  // missing key gives kErrorFileNotFound.
  ExpectFailure(kKey, "Multi", kErrorCantRead);
  ExpectFailure(kKey, "Missing", kErrorCantRead);
  // "Present" does exist under kKey, so this failure can come only from the key.
  ExpectFailure(std::string(kKey) + "\\NoSuchKey", "Present", kErrorFileNotFound);
  writer.DeleteKey();
  ExpectFailure(kKey, "Present", kErrorFileNotFound);
}

}  // namespace
}  // namespace kavrelin::sys
