// The lifecycle behind the exports, in process: the two instances from
// Hazirla to Kapat, with a real logon to the demo store through the SQLite
// ODBC driver, and allocation failures at every step of creating and freeing.
#include "boundary/lifecycle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "elledll/form1.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_scripted.h"
#include "tests/boundary/allocation_failure.h"
#include "tests/support/host_store.h"
#include "tests/support/sqlite_store.h"

namespace kavrelin {
namespace {

constexpr char kFormCreateError[] = "Form Create Hatası";
// A guard against a loop that never ends; creating the pair takes far fewer.
constexpr long kMaxAllocations = 20000;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeWhatIsLeft();
    InstallScriptedToolkit();
  }
  // A test may leave a prepared pair, which Kapat does not free; the next
  // test starts from none. Freed here directly, as only a test may.
  void TearDown() override { FreeWhatIsLeft(); }

  static void FreeWhatIsLeft() { LibraryInstances::Get().Free(); }
  void InstallScriptedToolkit() {
    auto toolkit = std::make_unique<ui::ScriptedToolkit>();
    toolkit_ = toolkit.get();
    ui::InstallToolkit(std::move(toolkit));
  }
  const std::vector<std::string>& Messages() const { return toolkit_->Messages(); }

  ui::ScriptedToolkit* toolkit_ = nullptr;
};

TEST_F(Lifecycle, KapatWithoutInstancesAnswersOneAndDoesNothing) {
  EXPECT_EQ(Kapat(), 1);
  EXPECT_EQ(dm_DLLRapor(), nullptr);
  EXPECT_EQ(Form1(), nullptr);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Lifecycle, HazirlaPreparesAPairThatKapatKeepsWithoutLogon) {
  ASSERT_EQ(Hazirla(), 1);
  ASSERT_NE(dm_DLLRapor(), nullptr);
  ASSERT_NE(Form1(), nullptr);
  Tdm_DLLRapor* data_module = dm_DLLRapor();
  TForm1* dialog = Form1();
  EXPECT_FALSE(data_module->euOracleSession.Connected());
  EXPECT_EQ(Kapat(), 1);
  EXPECT_EQ(dm_DLLRapor(), data_module);
  EXPECT_EQ(Form1(), dialog);
  EXPECT_TRUE(Messages().empty());
}

// Wherever creating the pair runs out of memory, Hazirla shows its message
// and answers 0 instead of throwing, and the host keeps the pair it had:
// the new pair is made before the earlier one is released. A failure while
// releasing the earlier pair leaves the new one in place. Nothing half-built
// leaks (the sanitizer build checks that).
TEST_F(Lifecycle, HazirlaAnswersZeroWhereverCreationFailsAndKeepsTheEarlierPair) {
  ASSERT_EQ(Hazirla(), 1);  // an earlier pair for each round to replace
  long failing = 1;
  int kept = 0;
  for (; failing < kMaxAllocations; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing));
    InstallScriptedToolkit();
    Tdm_DLLRapor* earlier_module = dm_DLLRapor();
    TForm1* earlier_dialog = Form1();
    int32_t result = -1;
    bool failed =
        testing::WithFailingAllocation(failing, [&] { EXPECT_NO_THROW(result = Hazirla()); });
    if (!failed) {
      EXPECT_EQ(result, 1);
      EXPECT_NE(Form1(), nullptr);
      EXPECT_TRUE(Messages().empty());
      break;
    }
    if (result == 1) continue;  // the new pair was made; releasing the old one failed
    ASSERT_EQ(result, 0);
    ++kept;
    ASSERT_EQ(Messages(), std::vector<std::string>{kFormCreateError});
    ASSERT_EQ(dm_DLLRapor(), earlier_module);
    ASSERT_EQ(Form1(), earlier_dialog);
  }
  EXPECT_LT(failing, kMaxAllocations);
  EXPECT_GT(kept, 2) << "creating the pair allocates more than the two instances";
}

// A logon through the registry's server name to the demo store.
class LoggedOn : public Lifecycle {
 protected:
#ifndef _WIN32
  // Open descriptors of this process on the store's files: a logged-on
  // session holds the report schema's file open.
  int OpenStoreFiles() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      auto target = std::filesystem::read_symlink(entry.path(), error);
      if (!error && target.string().rfind(store_.Folder() + "/", 0) == 0) ++count;
    }
    return count;
  }
#endif

  testing::HostStore store_;  // no settings file: whoever runs the tests keeps theirs out
};

TEST_F(LoggedOn, KapatLogsOffAndFreesBoth) {
  ASSERT_EQ(Connectrpr(), 1);
  ASSERT_TRUE(dm_DLLRapor()->euOracleSession.Connected());
  EXPECT_EQ(Kapat(), 1);
  EXPECT_EQ(dm_DLLRapor(), nullptr);
  EXPECT_EQ(Form1(), nullptr);
  EXPECT_EQ(Kapat(), 1) << "no instances any more";
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LoggedOn, SecondHazirlaLogsTheEarlierSessionOff) {
  ASSERT_EQ(Connectrpr(), 1);
#ifndef _WIN32
  ASSERT_GT(OpenStoreFiles(), 0);
#endif
  ASSERT_EQ(Hazirla(), 1);
  EXPECT_FALSE(dm_DLLRapor()->euOracleSession.Connected());
#ifndef _WIN32
  EXPECT_EQ(OpenStoreFiles(), 0) << "the earlier session still holds the store";
#endif
  EXPECT_EQ(Kapat(), 1);
  EXPECT_NE(dm_DLLRapor(), nullptr) << "the new pair is prepared, not logged on";
}

// Wherever a second Hazirla runs out of memory, the host keeps its logged-on
// session while the new pair is not made; once it is, the earlier session is
// logged off and freed even where that runs out of memory itself.
TEST_F(LoggedOn, SecondHazirlaKeepsTheLoggedOnPairUntilTheNewOneExists) {
  long failing = 1;
  int kept = 0;
  int replaced = 0;
  for (; failing < kMaxAllocations; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing));
    ASSERT_EQ(Connectrpr(), 1);
    Tdm_DLLRapor* earlier = dm_DLLRapor();
    InstallScriptedToolkit();
    int32_t result = -1;
    bool failed =
        testing::WithFailingAllocation(failing, [&] { EXPECT_NO_THROW(result = Hazirla()); });
    if (result == 0) {
      ++kept;
      ASSERT_EQ(dm_DLLRapor(), earlier);
      EXPECT_TRUE(dm_DLLRapor()->euOracleSession.Connected());
#ifndef _WIN32
      EXPECT_GT(OpenStoreFiles(), 0);
#endif
      EXPECT_EQ(Messages(), std::vector<std::string>{kFormCreateError});
      continue;
    }
    ASSERT_EQ(result, 1);
    ++replaced;
    ASSERT_NE(Form1(), nullptr);
    EXPECT_FALSE(dm_DLLRapor()->euOracleSession.Connected());
    EXPECT_TRUE(Messages().empty());
#ifndef _WIN32
    EXPECT_EQ(OpenStoreFiles(), 0) << "the earlier session still holds the store";
#endif
    if (!failed) break;
  }
  EXPECT_LT(failing, kMaxAllocations);
  EXPECT_GT(kept, 2);
  EXPECT_GT(replaced, 1) << "logging off allocates nothing, or its failure was not survived";
}

// Connectrpr whose new pair cannot be made tries no logon and leaves the
// session the host has.
TEST_F(LoggedOn, ConnectrprWithoutANewPairKeepsTheLoggedOnSession) {
  ASSERT_EQ(Connectrpr(), 1);
  Tdm_DLLRapor* earlier = dm_DLLRapor();
  InstallScriptedToolkit();
  int32_t result = -1;
  ASSERT_TRUE(testing::WithFailingAllocation(1, [&] { result = Connectrpr(); }));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dm_DLLRapor(), earlier);
  EXPECT_TRUE(dm_DLLRapor()->euOracleSession.Connected());
  EXPECT_EQ(Messages(), std::vector<std::string>{kFormCreateError});
  EXPECT_EQ(Kapat(), 1);
  EXPECT_EQ(dm_DLLRapor(), nullptr);
}

TEST_F(LoggedOn, FailedLogonLeavesThePairForKapatToKeep) {
  store_.Server().DeleteKey();
  EXPECT_EQ(Connectrpr(), 0);
  ASSERT_NE(dm_DLLRapor(), nullptr);
  EXPECT_FALSE(dm_DLLRapor()->euOracleSession.Connected());
  EXPECT_EQ(Kapat(), 1);
  EXPECT_NE(dm_DLLRapor(), nullptr);
  EXPECT_NE(Form1(), nullptr);
}

// Wherever logging off and freeing runs out of memory, Kapat frees what is
// left of the pair and answers 0, without a message.
TEST_F(LoggedOn, KapatAnswersZeroAndFreesThePairWhereverItFails) {
  long failing = 1;
  for (; failing < kMaxAllocations; ++failing) {
    SCOPED_TRACE("allocation " + std::to_string(failing));
    ASSERT_EQ(Connectrpr(), 1);
    InstallScriptedToolkit();
    int32_t result = -1;
    bool failed =
        testing::WithFailingAllocation(failing, [&] { EXPECT_NO_THROW(result = Kapat()); });
    EXPECT_EQ(dm_DLLRapor(), nullptr);
    EXPECT_EQ(Form1(), nullptr);
    EXPECT_TRUE(Messages().empty());
    if (!failed) {
      EXPECT_EQ(result, 1);
      break;
    }
    ASSERT_EQ(result, 0);
  }
  EXPECT_LT(failing, kMaxAllocations);
}

}  // namespace
}  // namespace kavrelin
