// What only the .reg file back end has: the file itself, its encodings and
// its failures, with the English texts Windows gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/sys/registry.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::sys {
namespace {

// Write stores a .reg file and points KAVRELIN_REGISTRY at it; Read then creates a new registry
// per call, so a test can rewrite the file and read again.
class RegFile : public ::testing::Test {
 protected:
  void Write(const std::string& bytes) {
    path_ = testing::SqliteStore(testing::CurrentTestName() + "-reg").Folder() + "/registry.reg";
    // Binary mode keeps the \r\n pairs and zero bytes as given, and the temporary stream closes
    // the file at the end of the statement, before Read opens it.
    std::ofstream(path_, std::ios::binary) << bytes;
    setenv("KAVRELIN_REGISTRY", path_.c_str(), 1);
  }
  // The variable belongs to the whole process, so a later test would otherwise inherit this file.
  void TearDown() override { unsetenv("KAVRELIN_REGISTRY"); }

  RegistryValue Read(const std::string& name) {
    return CreateRegistry()->GetRegistryData(RegistryRoot::LocalMachine, "\\SOFTWARE\\VELMORA\\APP",
                                             name);
  }
  // Turns the RegistryError thrown by Read into its code; 0 means the read succeeded.
  uint32_t FailureCode(const std::string& name) {
    try {
      Read(name);
    } catch (const RegistryError& error) {
      return error.Code();
    }
    return 0;
  }

  std::string path_;
};

TEST_F(RegFile, Utf16FileAsRegeditExportsIt) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\r\n"
      "\"ServerName\"=\"Kavrelin\"\r\n";
  // The mark FF FE announces little-endian UTF-16. The text is pure ASCII, so a zero byte after
  // each character encodes it: S becomes 53 00.
  std::string bytes = "\xFF\xFE";
  for (char character : text) {
    bytes.push_back(character);
    bytes.push_back('\0');
  }
  Write(bytes);
  EXPECT_EQ(Read("ServerName").ToText(), "Kavrelin");
}

TEST_F(RegFile, TurkishTextAndDeletions) {
  // The later "Old"=- line deletes the value set just above it, so reading Old must fail although
  // the file once gives it.
  Write(
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\n\"ServerName\"=\"İzmir Şube\"\n\"Old\"=\"x\"\n"
      "\"Old\"=-\n; a "
      "comment\n\"Bytes\"=hex:dd,fe\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\GONE]\n");
  EXPECT_EQ(Read("ServerName").ToText(), "İzmir Şube");
  EXPECT_EQ(Read("Bytes").ToText(), "İş");  // Windows-1254 bytes
  EXPECT_EQ(FailureCode("Old"), kErrorCantRead);
}

TEST_F(RegFile, BrokenOrMissingFile) {
  // The rest of this file is well formed; the REGEDIT4 first line alone gets it refused.
  Write("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\n\"ServerName\"=\"x\"\n");
  EXPECT_EQ(FailureCode("ServerName"), kErrorBadDb);
  Write(
      "Windows Registry Editor Version "
      "5.00\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\n\"ServerName\"=dword:zz\n");
  EXPECT_EQ(FailureCode("ServerName"), kErrorBadDb);
  // A type number too large for 32 bits is a corrupt file, not "stoul".
  Write(
      "Windows Registry Editor Version "
      "5.00\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\n\"ServerName\"=hex(123456789):00\n");
  EXPECT_EQ(FailureCode("ServerName"), kErrorBadDb);
  setenv("KAVRELIN_REGISTRY", (path_ + ".absent").c_str(), 1);
  EXPECT_EQ(FailureCode("ServerName"), kErrorFileNotFound);
  unsetenv("KAVRELIN_REGISTRY");
  // Without the variable the default path applies, so this result depends on the machine and not
  // on a file the test wrote.
  EXPECT_EQ(FailureCode("ServerName"), kErrorFileNotFound);
}

// A corrupt file is refused with the system's text and what to mend: the
// missing first line, or the line that is not of regedit's forms.
TEST_F(RegFile, ACorruptFileSaysWhatToMend) {
  const struct {
    std::string text;
    std::string detail;
  } cases[] = {
      {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\n\"ServerName\"=\"x\"\n",
       "(the file does not begin with the line \"Windows Registry Editor Version 5.00\""},
      {"Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\n"
       "ServerName=x\n",
       "(line 4 is no key, value or comment of the form regedit writes)"},
  };
  for (const auto& entry : cases) {
    Write(entry.text);
    try {
      Read("ServerName");
      // Reached only if Read does not throw; without it an accepted corrupt file would pass
      // unnoticed.
      ADD_FAILURE() << "read: " << entry.text;
    } catch (const RegistryError& error) {
      EXPECT_EQ(error.Code(), kErrorBadDb);
      const std::string said = error.what();
      // rfind from position 0 can match only at the start, so this compares a prefix and the
      // message may continue after the detail.
      EXPECT_EQ(said.rfind("The configuration registry database is corrupt. " + entry.detail, 0),
                0u)
          << error.what();
    }
  }
  unsetenv("KAVRELIN_REGISTRY");
  EXPECT_EQ(CreateRegistry()->Source(),
            "the registry file /etc/kavrelin/registry.reg (the default; KAVRELIN_REGISTRY names "
            "another)");
}

TEST(RegFileTexts, EnglishWindowsTexts) {
  EXPECT_EQ(SystemErrorMessage(kErrorFileNotFound), "The system cannot find the file specified.");
  EXPECT_EQ(SystemErrorMessage(kErrorCantRead),
            "The configuration registry key could not be read.");
}

}  // namespace
}  // namespace kavrelin::sys
