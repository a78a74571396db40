// The store guard against native code: a library whose loading writes a
// marker file, offered to load_extension by stored texts in every quoting
// that once fooled a reader of SQL text, and through a view of the store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/oracle/oracle_dataset.h"
#include "platform/oracle/oracle_error.h"
#include "platform/oracle/oracle_session.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::oracle {
namespace {

class StoreGuardMarkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    marker_ = store_.Folder() + "/marker";
    setenv("KAVRELIN_MARKER_FILE", marker_.c_str(), 1);
    store_.Execute("rapor",
                   "create table rb_item (item_id NUMBER(10)); insert into rb_item values (1)");
    store_.Execute("adr", "create view yukle as select load_extension('" + Library() + "') as x");
    session_.SetLogonDatabase(store_.DataSourceName());
    session_.LogOn();
  }

  static std::string Library() { return KAVRELIN_MARKER_EXTENSION; }

  testing::SqliteStore store_;
  OracleSession session_;
  std::string marker_;
};

TEST_F(StoreGuardMarkerTest, NoStoredTextLoadsALibraryIntoTheHost) {
  const std::string load = "load_extension('" + Library() + "')";
  const std::string texts[] = {
      "select 1 from rb_item where 1=(SELECT 1 AS `'`) AND 1=(SELECT " + load + " IS NULL) --'",
      "select 1 from rb_item where 1=(SELECT 1 AS [']) AND 1=(SELECT " + load + " IS NULL) --'",
      "select 1 from rb_item where 1=(SELECT 1 AS \"'\") AND 1=(SELECT " + load + " IS NULL) --'",
      "select " + load,
      "select \"load_extension\"('" + Library() + "')",
      "select * from adr.yukle",  // no suspicious word at all: SQLite's own compiler tells
  };
  for (const std::string& text : texts) {
    OracleDataSet dataset(session_, "DsRapor");
    dataset.SQL().SetText(text);
    EXPECT_THROW(dataset.Open(), OracleError) << text;
    EXPECT_FALSE(std::filesystem::exists(marker_)) << text;
  }
}

// The control: the driver itself does load the library when asked outside
// the layer, so the test above would see it.
TEST_F(StoreGuardMarkerTest, TheDriverWouldLoadItWithoutTheGuard) {
  try {
    store_.Execute("rapor", "create table z as select load_extension('" + Library() + "')");
  } catch (const std::exception&) {
    // no entry point: SQLite refuses it, after loading it
  }
  EXPECT_TRUE(std::filesystem::exists(marker_));
}

}  // namespace
}  // namespace kavrelin::oracle
