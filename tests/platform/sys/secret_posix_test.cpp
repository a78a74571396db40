// The report account settings on Linux: environment over an owner-only file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/sys/diagnostic_log.h"
#include "platform/sys/secret.h"
#include "platform/sys/settings_file.h"
#include "tests/support/fifo_reader_watch.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::sys {
namespace {

// Points KAVRELIN_SETTINGS at a path named after the running test. The fixture writes no file by
// itself; a test that wants one calls WriteFile.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Variables inherited from the shell would win over the file and change what the tests read.
    for (const char* name :
         {"KAVRELIN_REPORT_USER", "KAVRELIN_REPORT_PASSWORD", "KAVRELIN_LOG_FILE"})
      unsetenv(name);
    path_ = testing::SqliteStore(testing::CurrentTestName() + "-settings").Folder() + "/settings";
    setenv("KAVRELIN_SETTINGS", path_.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name :
         {"KAVRELIN_SETTINGS", "KAVRELIN_REPORT_USER", "KAVRELIN_REPORT_PASSWORD"})
      unsetenv(name);
  }
  void WriteFile(const std::string& text, mode_t mode) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // mode changes. The chmod then sets the exact mode, whatever the umask gave the new file.
    std::ofstream(path_) << text;
    chmod(path_.c_str(), mode);
  }
  // Every call reads the settings again, so a test can change the environment between two calls.
  LibrarySettings Read() { return ReadLibrarySettings(*CreateRegistry()); }

  std::string path_;
};

TEST_F(Settings, DefaultsWithoutFileOrEnvironment) {
  const LibrarySettings settings = Read();
  EXPECT_EQ(settings.report_user_name, "Rapor");
  EXPECT_EQ(settings.report_password.View(), "");
}

TEST_F(Settings, OwnerOnlyFileThenEnvironmentOverIt) {
  WriteFile(
      "# report account\nReportUserName=RAPOR_OKUR\nReportPassword=gizli=1\nLogFile=/tmp/k.log\n",
      0600);
  LibrarySettings settings = Read();
  EXPECT_EQ(settings.report_user_name, "RAPOR_OKUR");
  // Only the first "=" separates name from value; the second belongs to the password.
  EXPECT_EQ(settings.report_password.View(), "gizli=1");
  EXPECT_EQ(settings.log_file, "/tmp/k.log");
  setenv("KAVRELIN_REPORT_PASSWORD", "ortam", 1);
  // The file is still there with gizli=1, so this shows the variable winning over it.
  EXPECT_EQ(Read().report_password.View(), "ortam");
}

// What an administrator's editor may leave: a byte order mark before the
// first name, a misspelt name, blanks around "=", a line without "=". The
// rest is read; each line that sets nothing is named by its number in the
// diagnostic log, never by its text.
TEST_F(Settings, LinesThatSetNothingAreReportedAndTheRestIsRead) {
  // The lines end in CR LF, and the user name must come back without the CR. "LogFile " with its
  // blank is not taken as LogFile, so log_file stays empty.
  WriteFile(
      "\xEF\xBB\xBFReportUserName=RAPOR_OKUR\r\nReportPasword=gizli1\r\n"
      "LogFile = /tmp/k.log\r\ngizli2\r\n",
      0600);
  const std::string log = path_ + ".log";
  SetDiagnosticFile(log);
  const LibrarySettings settings = Read();
  // Stops the logging before the log is examined, and keeps later tests from writing to this file.
  SetDiagnosticFile("");
  EXPECT_EQ(settings.report_user_name, "RAPOR_OKUR");
  EXPECT_EQ(settings.report_password.View(), "");
  EXPECT_EQ(settings.log_file, "");
  std::ifstream file(log);
  const std::string logged((std::istreambuf_iterator<char>(file)), {});
  for (const char* line : {"line 2 sets none", "line 3 sets none", "line 4 sets none"})
    EXPECT_NE(logged.find(line), std::string::npos) << logged;
  // The blank after the 1 keeps a number such as 10 from matching.
  EXPECT_EQ(logged.find("line 1 "), std::string::npos) << logged;
  // "gizli" is the common start of both secrets in the file, gizli1 and gizli2, so one search
  // covers them.
  EXPECT_EQ(logged.find("gizli"), std::string::npos) << logged;
}

TEST_F(Settings, FileThatOthersCanReadIsRefusedWithoutShowingItsContent) {
  WriteFile("ReportPassword=s3cret-value\n", 0644);
  try {
    Read();
    FAIL() << "a group- or world-readable settings file was accepted";
  } catch (const SecretError& error) {
    // The message has to tell the administrator the remedy, yet quote nothing from the file.
    EXPECT_NE(std::string(error.what()).find("chmod 600"), std::string::npos);
    EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos);
  }
}

// The system-wide file may be read by its group (the host's service users),
// never by others, and changed by its owner alone; a user's file is the
// user's alone. Each refusal says how to mend the file.
TEST_F(Settings, EachScopeAllowsItsOwnModesOnly) {
  const struct {
    mode_t mode;
    SettingsScope scope;
    const char* refusal;  // nullptr: read
  } cases[] = {
      {0600, SettingsScope::User, nullptr},       {0640, SettingsScope::User, "chmod 600"},
      {0600, SettingsScope::System, nullptr},     {0640, SettingsScope::System, nullptr},
      {0660, SettingsScope::System, "chmod 640"}, {0644, SettingsScope::System, "chmod 640"},
      {0604, SettingsScope::System, "chmod 640"},
  };
  for (const auto& entry : cases) {
    WriteFile("ReportUserName=RAPOR_OKUR\nReportPassword=s3cret-value\n", entry.mode);
    const std::string label =
        std::to_string(entry.mode) + (entry.scope == SettingsScope::User ? " user" : " system");
    try {
      const SettingsFileValues values = ReadSettingsFile(path_, entry.scope);
      EXPECT_EQ(entry.refusal, nullptr) << label << " was read";
      EXPECT_EQ(values.values.at("ReportUserName"), "RAPOR_OKUR") << label;
      EXPECT_TRUE(values.has_password) << label;
    } catch (const SecretError& error) {
      ASSERT_NE(entry.refusal, nullptr) << label << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(entry.refusal), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos);
    }
  }
}

// Without KAVRELIN_SETTINGS the system-wide file is read first and the
// user's (XDG) over it; with it, that file alone.
TEST_F(Settings, TheSystemFileThenTheUsersUnlessOneIsNamed) {
  const std::vector<SettingsFile> named = SettingsFilesRead();
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].path, path_);
  unsetenv("KAVRELIN_SETTINGS");
  setenv("XDG_CONFIG_HOME", "/home/hostapp/.config", 1);
  const std::vector<SettingsFile> files = SettingsFilesRead();
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "/etc/kavrelin/settings");
  EXPECT_EQ(files[0].scope, SettingsScope::System);
  EXPECT_EQ(files[1].path, "/home/hostapp/.config/kavrelin/settings");
  EXPECT_EQ(files[1].scope, SettingsScope::User);
}

// QueryTimeout: 300 s unless the file or the environment says otherwise
// (0 is no limit); anything but whole seconds is refused with the rule.
TEST_F(Settings, QueryTimeoutIsWholeSecondsFromTheFileOrTheEnvironment) {
  EXPECT_EQ(Read().query_timeout_seconds, 300);
  WriteFile("QueryTimeout=20\n", 0600);
  EXPECT_EQ(Read().query_timeout_seconds, 20);
  setenv("KAVRELIN_QUERY_TIMEOUT", " 0 ", 1);
  EXPECT_EQ(Read().query_timeout_seconds, 0);
  for (const char* bad : {"-1", "1.5", "5m", "", "2147484", "99999999999"}) {
    setenv("KAVRELIN_QUERY_TIMEOUT", bad, 1);
    try {
      Read();
      ADD_FAILURE() << bad;
    } catch (const SecretError& error) {
      EXPECT_NE(std::string(error.what()).find("KAVRELIN_QUERY_TIMEOUT must be a whole number"),
                std::string::npos)
          << error.what();
    }
  }
  unsetenv("KAVRELIN_QUERY_TIMEOUT");
  WriteFile("QueryTimeout=yarın\n", 0600);
  EXPECT_THROW(Read(), SecretError);
}

// A FIFO in the settings file's place is refused at once: opening it for
// reading would wait for a writer, and the host's logon with it.
TEST_F(Settings, AFifoInPlaceOfTheFileIsRefusedAtOnce) {
  std::string refusal;
  const bool blocked = testing::BlocksOnFifo(path_, [&] {
    try {
      Read();
    } catch (const SecretError& error) {
      refusal = error.what();
    }
  });
  EXPECT_FALSE(blocked);
  EXPECT_NE(refusal.find("is not a regular file"), std::string::npos) << refusal;
}

}  // namespace
}  // namespace kavrelin::sys
