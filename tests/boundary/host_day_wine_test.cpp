// A host's working day under Wine: the real Kavrelin.dll in this Win32
// program, one Connectrpr, reports until Kapat. Between two reports
// someone else renames the member: the next report prints the new name (the
// session held nothing that kept the old data or the store's file locked).
// A stored query that never ends stops at the settings' time limit, ends
// its own report only, and the next report of the same logon prints.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform/sys/registry_writer.h"
#include "tests/support/host_store.h"
#include "tests/support/local_path.h"
#include "tests/support/report_test_template.h"
#include "tests/support/test_files.h"
#include "tests/wine/kavrelin_dll.h"

namespace kavrelin::testing {
namespace {

// What raporla answers, the report shown or not.
constexpr int32_t kReported = 1;

std::string Printed(const std::filesystem::path& preview) { return ReadFileOrEmpty(preview); }

TEST(WineHostDay, OneLogonSeesAnotherUsersChangeAndOutlivesAQueryThatNeverEnds) {
  HostStore store("wine-host-day");
  store.SetTemplate(test::kAddressesAndFieldsTemplate);
  store.Execute("rapor",
                "INSERT INTO rb_sql (SQLID, SQLADI, SQL) VALUES (9, 'sonsuz', 'select k.* from "
                "adr.kurum k where k.kurumno = :KURUMNO and (with recursive r(n) as (select 1 "
                "union all select n + 1 from r) select count(*) from r) > 0')");
  const std::filesystem::path preview = LocalPath(store.Folder() + "/day-preview.txt");
  const std::filesystem::path log = LocalPath(store.Folder() + "/kavrelin.log");
  RegistryWriter settings("SOFTWARE\\VELMORA\\Kavrelin");
  settings.SetDword("QueryTimeout", 1);
  settings.Set("LogFile", RegistryType::String, log.string());
  ASSERT_EQ(_wputenv_s(L"KAVRELIN_PREVIEW_OUT", preview.wstring().c_str()), 0);
  LoadedKavrelin library;
  const HostExports host(library);
  ASSERT_EQ(host.connect(), 1);

  ASSERT_EQ(host.run("1001", 1, 1), kReported);
  EXPECT_NE(Printed(preview).find("Karadeniz Tekstil Sanayi"), std::string::npos)
      << Printed(preview);

  // Another user's change, committed while the host stays logged on; the
  // driver waits 2 s for a lock, so a held store fails here.
  store.Execute("adr",
                "UPDATE kurum SET KURUMUNVANI = 'Karadeniz Dokuma A.Ş.' WHERE KURUMNO = 1001");
  ASSERT_EQ(host.run("1001", 1, 1), kReported);
  EXPECT_NE(Printed(preview).find("Karadeniz Dokuma A.Ş."), std::string::npos) << Printed(preview);

  std::filesystem::remove(preview);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(host.run("1001", 9, 1), kReported);  // as for every report, shown or not
  const auto stopped_after = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(std::filesystem::exists(preview));
  EXPECT_NE(
      ReadFileOrEmpty(log).find("The query was stopped at its time limit of 1 s (QueryTimeout)"),
      std::string::npos)
      << ReadFileOrEmpty(log);
  // The limit is 1 s; a query run to its end would never come back.
  EXPECT_LT(stopped_after, std::chrono::seconds(10));

  ASSERT_EQ(host.run("1001", 1, 1), kReported);
  EXPECT_NE(Printed(preview).find("Karadeniz Dokuma A.Ş."), std::string::npos) << Printed(preview);
  EXPECT_EQ(host.close(), 1);
}

}  // namespace
}  // namespace kavrelin::testing
