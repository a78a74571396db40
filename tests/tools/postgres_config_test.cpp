// The installation steps of the README against a real PostgreSQL server: the
// report account set with "kavrelin config" step by step, then a real logon
// that needs the password, through the command as an administrator runs it.
// Also the template tools through a data source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/platform/sys/registry_writer.h"
#include "tests/support/postgres_server.h"
#include "tests/support/test_files.h"

namespace kavrelin {
namespace {

namespace fs = std::filesystem;

class PostgresConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    KAVRELIN_USE_POSTGRES(server_);
    store_ = std::make_unique<testing::PostgresStore>(*server_);
    registry_.Set("ServerName", testing::RegistryType::String, store_->DataSourceName());
    store_->Execute(
        "UPDATE rapor.rb_item SET TEMPLATE = '{\"kavrelin_template\": 1, \"name\": \"t\", "
        "\"title\": {\"height_um\": 6000, \"components\": [{\"kind\": \"field\", "
        "\"pipeline\": \"Pip_Rapor\", \"field\": \"KURUMUNVANI\", \"width_um\": 180000, "
        "\"height_um\": 6000}]}}' WHERE ITEM_ID = 1;");
  }
  // kavrelin with the test's registry and settings file, input on stdin.
  int Run(const std::string& arguments, const std::string& input = "") {
    return testing::RunProgram(
        folder_.Path(), KAVRELIN_TOOL, arguments,
        "-u KAVRELIN_REPORT_USER -u KAVRELIN_REPORT_PASSWORD -u KAVRELIN_LOG_FILE "
        "KAVRELIN_SETTINGS='" +
            (folder_ / "settings").string() + "'",
        input);
  }
  std::string Stderr() { return folder_.Read("stderr"); }
  std::string Render() {
    return "render --member 1001 --sql 1 --item 1 --out '" + (folder_ / "sheet.txt").string() + "'";
  }

  testing::PostgresServer* server_ = nullptr;
  std::unique_ptr<testing::PostgresStore> store_;
  testing::TestFolder folder_{KAVRELIN_TEST_FOLDER};
  testing::RegistryWriter registry_{"SOFTWARE\\VELMORA\\APP"};  // KAVRELIN_REGISTRY, inherited
};

TEST_F(PostgresConfig, TheReadmeStepsInOrderThenARealLogon) {
  const std::string log = (folder_ / "kavrelin.log").string();
  ASSERT_EQ(Run("config --user Rapor --password-stdin", server_->ReportPassword() + "\n"), 0)
      << Stderr();
  ASSERT_EQ(Run("config --log-file '" + log + "'"), 0) << Stderr();
  ASSERT_EQ(Run(Render()), 0) << Stderr();
  EXPECT_FALSE(folder_.Read("sheet.txt").empty());

  // A wrong password: the logon fails, and the log says so with its time.
  ASSERT_EQ(Run("config --password-stdin", "wrong\n"), 0);
  EXPECT_EQ(Run(Render()), 1);
  const std::string text = testing::ReadFileOrEmpty(log);
  EXPECT_NE(text.find("Kavrelin: logon to '" + store_->DataSourceName() + "' failed"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
  EXPECT_EQ(text.substr(4, 1) + text.substr(10, 1), "-T") << text;  // 2026-12-23T23:30:01Z
}

TEST_F(PostgresConfig, TemplateToolsThroughADataSource) {
  const std::string dsn = "--dsn " + store_->DataSourceName();
  const std::string file = (folder_ / "t.json").string();
  const std::string password = server_->ReportPassword() + "\n";
  ASSERT_EQ(Run("template export " + dsn + " --password-stdin 1 '" + file + "'", password), 0)
      << Stderr();
  EXPECT_NE(testing::ReadFileOrEmpty(file).find("kavrelin_template"), std::string::npos);
  ASSERT_EQ(Run("template check " + dsn + " --password-stdin 1 --member 1001", password), 0)
      << Stderr();
  // The report account only reads: an import through it is refused by the
  // server, and says so.
  EXPECT_EQ(Run("template import " + dsn + " --password-stdin 1 '" + file + "'", password), 5);
  EXPECT_NE(Stderr().find("kavrelin template: "), std::string::npos) << Stderr();
  // An account that may change rb_item imports, and the change is kept.
  store_->Execute(
      "CREATE ROLE kv_yazar LOGIN PASSWORD 'yazar-1'; ALTER ROLE kv_yazar SET search_path = rapor;"
      "GRANT USAGE ON SCHEMA rapor, adr, uye TO kv_yazar;"
      "GRANT SELECT ON ALL TABLES IN SCHEMA rapor, adr, uye TO kv_yazar;"
      "GRANT UPDATE ON rapor.rb_item TO kv_yazar;");
  fs::path changed = folder_ / "changed.json";
  std::string text = testing::ReadFileOrEmpty(file);
  text.replace(text.find("\"t\""), 3, "\"yeni\"");
  std::ofstream(changed) << text;
  ASSERT_EQ(Run("template import " + dsn + " --user kv_yazar --password-stdin 1 '" +
                    changed.string() + "'",
                "yazar-1\n"),
            0)
      << Stderr();
  ASSERT_EQ(Run("template export " + dsn + " --password-stdin 1 '" + file + "'", password), 0);
  EXPECT_NE(testing::ReadFileOrEmpty(file).find("\"yeni\""), std::string::npos)
      << testing::ReadFileOrEmpty(file);
}

// The store's shared pictures (rapor.rb_resim, bytea) through psqlODBC: a
// key the store does not hold fails the check at its place; the chamber's
// logo, named twice, is read through the report account and written once;
// a picture removed after the check leaves an empty box and a log line.
TEST_F(PostgresConfig, StoredPicturesByKeyAreCheckedThenPrintedOnce) {
  const std::string dsn = "--dsn " + store_->DataSourceName();
  const std::string password = server_->ReportPassword() + "\n";
  const auto use_keys = [&](const std::string& second) {
    store_->Execute(
        "UPDATE rapor.rb_item SET TEMPLATE = '{\"kavrelin_template\": 1, \"title\": "
        "{\"height_um\": 20000, \"components\": [{\"kind\": \"image\", \"key\": \"ODA_LOGO\", "
        "\"width_um\": 40000, \"height_um\": 18000}, {\"kind\": \"image\", \"key\": \"" +
        second + "\", \"left_um\": 50000, \"width_um\": 20000, \"height_um\": 9000}]}}' " +
        "WHERE ITEM_ID = 1;");
  };
  use_keys("IMZA");
  EXPECT_EQ(Run("template check " + dsn + " --password-stdin 1 --member 1001", password), 5);
  EXPECT_NE(folder_.Read("stdout").find(
                "template.title.components[1].key: the store holds no picture IMZA (rb_resim)"),
            std::string::npos)
      << folder_.Read("stdout") << Stderr();
  EXPECT_EQ(folder_.Read("stdout").find("ODA_LOGO"), std::string::npos) << folder_.Read("stdout");

  use_keys("ODA_LOGO");
  ASSERT_EQ(Run("template check " + dsn + " --password-stdin 1 --member 1001", password), 0)
      << folder_.Read("stdout") << Stderr();
  ASSERT_EQ(Run("config --user Rapor --password-stdin", password), 0) << Stderr();
  const std::string pdf = (folder_ / "belge.pdf").string();
  const std::string render = "render --member 1001 --sql 1 --item 1 --out '" + pdf + "'";
  ASSERT_EQ(Run(render), 0) << Stderr();
  const std::string list =
      "pdfimages -list '" + pdf + "' | tail -n +3 | awk '{print $3, $4 \"x\" $5, $11}' | sort -u";
  const std::string images = kavrelin::testing::CommandOutput(list);
  EXPECT_EQ(images.substr(0, 14), "image 400x180 ") << images;
  EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2)
      << "one picture, one soft mask: " << images;

  store_->Execute("DELETE FROM rapor.rb_resim;");
  ASSERT_EQ(Run(render), 0) << Stderr();
  EXPECT_EQ(kavrelin::testing::CommandOutput(list), "") << "no picture in the PDF";
  EXPECT_NE(Stderr().find("template.title.components[0] (key ODA_LOGO): the store holds no "
                          "picture of this key; the box stays empty"),
            std::string::npos)
      << Stderr();
}

// A store made before rb_resim existed: templates without keys check and
// print as before; one that names a key is refused with the reason.
TEST_F(PostgresConfig, AStoreWithoutThePictureTableChecksTemplatesWithoutKeys) {
  store_->Execute("DROP TABLE rapor.rb_resim;");
  const std::string dsn = "--dsn " + store_->DataSourceName();
  const std::string password = server_->ReportPassword() + "\n";
  ASSERT_EQ(Run("template check " + dsn + " --password-stdin 1 --member 1001", password), 0)
      << folder_.Read("stdout") << Stderr();
  const std::string file = (folder_ / "t.json").string();
  ASSERT_EQ(Run("template export " + dsn + " --password-stdin 1 '" + file + "'", password), 0);
  ASSERT_EQ(Run("config --user Rapor --password-stdin", password), 0) << Stderr();
  ASSERT_EQ(Run("template preview '" + file + "' --member 1001 --item 1 --out '" +
                (folder_ / "t.txt").string() + "'"),
            0)
      << Stderr();
  EXPECT_NE(folder_.Read("t.txt").find("Karadeniz Tekstil"), std::string::npos)
      << folder_.Read("t.txt");
  ASSERT_EQ(Run(Render()), 0) << Stderr();
  std::string keyed = testing::ReadFileOrEmpty(file);
  keyed.replace(keyed.find("\"components\": ["), 15,
                "\"components\": [{\"kind\": \"image\", \"key\": \"ODA_LOGO\"}, ");
  std::ofstream(file) << keyed;
  EXPECT_EQ(Run("template preview '" + file + "' --member 1001 --item 1 --out '" +
                (folder_ / "k.txt").string() + "'"),
            5)
      << Stderr();
  EXPECT_NE(Stderr().find("template.title.components[0].key: rb_resim cannot be read: "),
            std::string::npos)
      << Stderr();
}

}  // namespace
}  // namespace kavrelin
