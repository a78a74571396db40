// The set-up of a dialog's test: a SQLite store with the rapor and adr
// schemas and the rows the test adds, a data module logged on to it, and
// the scripted toolkit installed for the test's length. A test class
// derives from DialogStoreTest and calls SetUpStore from its SetUp.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin::testing {

// Rows for one schema of the store: its name and the SQL that inserts them.
using StoreRows = std::vector<std::pair<std::string, std::string>>;

class DialogStoreTest : public ::testing::Test {
 protected:
  // The schemas of `schema_folder` (store/schema), then `rows`, then the
  // data module's logon and the scripted toolkit.
  void SetUpStore(const std::string& schema_folder, const StoreRows& rows) {
    store_.ExecuteFile("rapor", schema_folder + "/rapor.sql");
    store_.ExecuteFile("adr", schema_folder + "/adr.sql");
    for (const auto& [schema, sql] : rows) store_.Execute(schema, sql);
    dm_.euOracleSession.SetLogonDatabase(store_.DataSourceName());
    dm_.euOracleSession.LogOn();
    auto toolkit = std::make_unique<ui::ScriptedToolkit>();
    toolkit_ = toolkit.get();
    ui::InstallToolkit(std::move(toolkit));
  }
  void TearDown() override { ui::InstallToolkit(nullptr); }

  SqliteStore store_;
  Tdm_DLLRapor dm_;
  ui::ScriptedToolkit* toolkit_ = nullptr;
};

}  // namespace kavrelin::testing
