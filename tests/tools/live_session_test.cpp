// A store stays maintainable while a host is logged on: with a session live
// in this process (its datasets open, as after Connectrpr), the template
// tools change rb_item in the store that "kavrelin store init" made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "boundary/lifecycle.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"
#include "tests/support/test_files.h"

namespace kavrelin {
namespace {

namespace fs = std::filesystem;

class LiveSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run("store init '" + (folder_ / "store").string() + "'"), 0) << Stderr();
    dsn_ = testing::RegisterSqliteDataSource("live" + std::to_string(getpid()),
                                             (folder_ / "store" / "rapor.db").string(),
                                             {{"StepAPI", "1"}});
    registry_.Set("ServerName", testing::RegistryType::String, dsn_);
    setenv("KAVRELIN_SETTINGS", "/nonexistent", 1);
    ui::InstallToolkit(std::make_unique<ui::ScriptedToolkit>());
  }
  void TearDown() override {
    ui::InstallToolkit(nullptr);
    unsetenv("KAVRELIN_SETTINGS");
  }

  int Run(const std::string& arguments) {
    return testing::RunProgram(folder_.Path(), KAVRELIN_TOOL, arguments);
  }
  std::string Stderr() { return folder_.Read("stderr"); }

  testing::TestFolder folder_{KAVRELIN_TEST_FOLDER};
  testing::RegistryWriter registry_{"SOFTWARE\\VELMORA\\APP"};  // KAVRELIN_REGISTRY, inherited
  std::string dsn_;
};

TEST_F(LiveSessionTest, ATemplateIsImportedWhileAHostIsLoggedOn) {
  ASSERT_EQ(Connectrpr(), 1);
  const std::string store = "'" + (folder_ / "store").string() + "' 1 '";
  const std::string file = (folder_ / "t.json").string();
  ASSERT_EQ(Run("template export " + store + file + "'"), 0) << Stderr();
  std::string text = testing::ReadFileOrEmpty(file);
  const std::string name = "\"name\": \"";
  const std::size_t at = text.find(name);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + name.size(), "Canlı ");
  std::ofstream(file) << text;
  EXPECT_EQ(Run("template import " + store + file + "'"), 0) << Stderr();
  EXPECT_EQ(Stderr().find("locked"), std::string::npos) << Stderr();
  ASSERT_EQ(Run("template export " + store + (folder_ / "back.json").string() + "'"), 0);
  EXPECT_TRUE(folder_.Read("back.json") == text) << "the import did not arrive";
  // The same through the data source, as on any database.
  text.insert(text.find(name) + name.size(), "ODBC ");
  std::ofstream(file) << text;
  EXPECT_EQ(Run("template import --dsn " + dsn_ + " 1 '" + file + "'"), 0) << Stderr();
  ASSERT_EQ(Run("template export --dsn " + dsn_ + " 1 '" + (folder_ / "back.json").string() + "'"),
            0);
  EXPECT_TRUE(folder_.Read("back.json") == text) << "the import did not arrive";
  // The session goes on working after the change under it.
  EXPECT_EQ(RaporlaOnCheckedInstances("1001", 1, 1), 1);
  EXPECT_EQ(Kapat(), 1);
}

}  // namespace
}  // namespace kavrelin
