// kavrelin.exe under Wine: config against the real registry (each call
// changes only the settings it is given, --show tells the password only as
// set or not set, the time limit is the DWORD the library reads, a call with
// nothing to change is refused), the template tools through a data source,
// and template preview through the library's own logon.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/sys/registry.h"
#include "platform/sys/secret.h"
#include "tests/support/host_store.h"
#include "tests/support/local_path.h"
#include "tests/support/sqlite_store.h"
#include "tests/support/test_files.h"

namespace kavrelin {
namespace {

class WineConfigCommand : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VELMORA\\Kavrelin"); }
  void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\VELMORA\\Kavrelin"); }

  // Runs kavrelin.exe with arguments, input on standard input; the exit code.
  // Each run has files of its own: Wine may still hold the last run's.
  int Run(const std::string& arguments, const std::string& input = "") {
    ++run_;
    const std::string stem = (folder_ / std::to_string(run_)).string();
    std::ofstream(stem + ".in") << input;
    const std::string command = "\"\"" + testing::LocalPath(KAVRELIN_TOOL).string() + "\" " +
                                arguments + " <\"" + stem + ".in\" >\"" + stem + ".out\" 2>\"" +
                                stem + ".err\"\"";
    return testing::RunShell(command);
  }
  std::string Stdout() { return folder_.Read(std::to_string(run_) + ".out"); }
  std::string Stderr() { return folder_.Read(std::to_string(run_) + ".err"); }

  testing::TestFolder folder_{std::filesystem::temp_directory_path(),
                              "kavrelin-" + testing::CurrentTestName()};
  int run_ = 0;
};

TEST_F(WineConfigCommand, EachCallChangesOnlyWhatItIsGiven) {
  ASSERT_EQ(Run("config --user Rapor2 --password-stdin", "s3cret\r\n"), 0) << Stderr();
  ASSERT_EQ(Run("config --log-file=C:\\logs\\kavrelin.log"), 0) << Stderr();
  auto registry = sys::CreateRegistry();
  sys::LibrarySettings settings = sys::ReadLibrarySettings(*registry);
  EXPECT_EQ(settings.report_user_name, "Rapor2");
  EXPECT_EQ(settings.report_password.View(), "s3cret");
  EXPECT_EQ(settings.log_file, "C:\\logs\\kavrelin.log");

  ASSERT_EQ(Run("config --show"), 0) << Stderr();
  EXPECT_NE(Stdout().find("ReportPassword  set"), std::string::npos) << Stdout();
  EXPECT_EQ(Stdout().find("s3cret"), std::string::npos) << Stdout();

  // QueryTimeout as the DWORD the library reads; a value a logon would
  // refuse is refused here and leaves the stored one.
  ASSERT_EQ(Run("config --query-timeout 7"), 0) << Stderr();
  settings = sys::ReadLibrarySettings(*registry);
  EXPECT_EQ(settings.query_timeout_seconds, 7);
  EXPECT_EQ(settings.report_user_name, "Rapor2");
  EXPECT_EQ(Run("config --query-timeout=2147484"), 2);
  EXPECT_NE(Stderr().find("--query-timeout: setting QueryTimeout must be a whole number"),
            std::string::npos)
      << Stderr();
  ASSERT_EQ(Run("config --show"), 0) << Stderr();
  EXPECT_NE(Stdout().find("QueryTimeout    7"), std::string::npos) << Stdout();

  EXPECT_EQ(Run("config"), 2);
  EXPECT_NE(Stderr().find("nothing to change"), std::string::npos) << Stderr();
  ASSERT_EQ(Run("config --no-log-file --clear-password"), 0) << Stderr();
  settings = sys::ReadLibrarySettings(*registry);
  EXPECT_EQ(settings.report_user_name, "Rapor2");
  EXPECT_TRUE(settings.report_password.Empty());
  EXPECT_EQ(settings.log_file, "");
}

// Piped passwords under Wine, as cmd and PowerShell give them: what cannot
// be a password is refused with why and leaves the stored one; UTF-16 with
// its byte order mark is read as UTF-16.
TEST_F(WineConfigCommand, PasswordStdinRefusesWhatCannotBeAPassword) {
  ASSERT_EQ(Run("config --password-stdin", "eski\r\n"), 0) << Stderr();
  const struct {
    std::string input;
    const char* why;
  } refused[] = {
      {std::string("giz\0li\r\n", 8), "holds a NUL character"},
      {"\r\n", "is empty"},
      {std::string(1 << 20, 'p') + "\r\n", "is longer than 1024 bytes"},
  };
  for (const auto& entry : refused) {
    EXPECT_EQ(Run("config --password-stdin", entry.input), 2) << entry.why;
    EXPECT_NE(Stderr().find("the password on standard input " + std::string(entry.why)),
              std::string::npos)
        << Stderr();
    EXPECT_EQ(sys::ReadLibrarySettings(*sys::CreateRegistry()).report_password.View(), "eski");
  }
  ASSERT_EQ(Run("config --password-stdin", std::string("\xFF\xFE\x5F\x01i\0f\0r\0e\0\r\0\n\0", 16)),
            0)
      << Stderr();
  EXPECT_EQ(sys::ReadLibrarySettings(*sys::CreateRegistry()).report_password.View(), "şifre");
}

TEST_F(WineConfigCommand, TemplateToolsThroughADataSource) {
  testing::SqliteStore store;
  store.LoadDemo();
  const std::string text =
      "{\"kavrelin_template\": 1, \"name\": \"t\", \"title\": {\"height_um\": 6000, "
      "\"components\": [{\"kind\": \"field\", \"pipeline\": \"Pip_Rapor\", \"field\": "
      "\"KURUMUNVANI\", \"width_um\": 180000, \"height_um\": 6000}]}}";
  std::ofstream(folder_ / "t.json", std::ios::binary) << text;
  const std::string dsn = "--dsn " + store.DataSourceName() + " 1 \"";
  ASSERT_EQ(Run("template import " + dsn + (folder_ / "t.json").string() + "\""), 0) << Stderr();
  ASSERT_EQ(Run("template export " + dsn + (folder_ / "back.json").string() + "\""), 0) << Stderr();
  EXPECT_EQ(folder_.Read("back.json"), text);
  EXPECT_EQ(Run("template check --dsn " + store.DataSourceName() + " 1 --member 1001"), 0)
      << Stdout() << Stderr();
}

// template preview logs on as the library does: the server name from the
// real registry, the account from the library's settings there.
TEST_F(WineConfigCommand, TemplatePreviewThroughTheLibrarysLogon) {
  const testing::HostStore store;
  std::ofstream(folder_ / "list.json", std::ios::binary) << testing::ReadFileOrEmpty(
      std::string(KAVRELIN_SOURCE_DIR) + "/store/templates/5-uye-listesi.json");
  const std::string out = (folder_ / "list.txt").string();
  EXPECT_EQ(Run("template preview \"" + (folder_ / "list.json").string() +
                "\" --member 1001 --item 5 --out \"" + out + "\""),
            0)
      << Stderr();
  const std::string pages = testing::ReadFileOrEmpty(out);
  EXPECT_NE(pages.find("Şube Adresi: Büyükdere Caddesi No: 120"), std::string::npos) << pages;
  EXPECT_NE(pages.find("3.250.000,00"), std::string::npos) << pages;
  EXPECT_EQ(Run("template preview \"" + (folder_ / "list.json").string() +
                "\" --member 9999 --item 5 --out \"" + out + "\""),
            3)
      << Stderr();
}

}  // namespace
}  // namespace kavrelin
