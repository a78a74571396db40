// The report account settings on Linux: environment over an owner-only file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/sys/secret.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::sys {
namespace {

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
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
    std::ofstream(path_) << text;
    chmod(path_.c_str(), mode);
  }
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
  EXPECT_EQ(settings.report_password.View(), "gizli=1");
  EXPECT_EQ(settings.log_file, "/tmp/k.log");
  setenv("KAVRELIN_REPORT_PASSWORD", "ortam", 1);
  EXPECT_EQ(Read().report_password.View(), "ortam");
}

TEST_F(Settings, FileThatOthersCanReadIsRefusedWithoutShowingItsContent) {
  WriteFile("ReportPassword=s3cret-value\n", 0644);
  try {
    Read();
    FAIL() << "a group- or world-readable settings file was accepted";
  } catch (const SecretError& error) {
    EXPECT_NE(std::string(error.what()).find("chmod 600"), std::string::npos);
    EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos);
  }
}

}  // namespace
}  // namespace kavrelin::sys
