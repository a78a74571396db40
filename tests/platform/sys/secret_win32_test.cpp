// The report account settings on Windows: the library's own key in the real
// registry, the password a DPAPI blob of this machine.
#include <gtest/gtest.h>

#include "platform/sys/secret.h"
#include "tests/platform/sys/registry_writer.h"

namespace kavrelin::sys {
namespace {

using testing::RegistryType;

TEST(Secret, MachineScopeRoundTripAndTheSettingsKey) {
  const std::string blob = ProtectSecret("Gizli Parola 1");
  // The blob must not contain the password as readable text.
  EXPECT_EQ(blob.find("Gizli"), std::string::npos);
  EXPECT_EQ(UnprotectSecret(blob).View(), "Gizli Parola 1");

  // kSettingsKey begins with a backslash, which RegistryWriter does not take, so substr(1) drops
  // it. The writer empties the library's own key here and deletes it at the end, which is why the
  // first read finds the defaults.
  testing::RegistryWriter writer(std::string(kSettingsKey).substr(1));
  LibrarySettings settings = ReadLibrarySettings(*CreateRegistry());
  EXPECT_EQ(settings.report_user_name, "Rapor");
  EXPECT_EQ(settings.report_password.View(), "");

  writer.Set("ReportUserName", RegistryType::String, "RAPOR_OKUR");
  // Stored as Binary so that the blob's bytes go in unchanged, without text conversion or a
  // terminator.
  writer.Set("ReportPassword", RegistryType::Binary, blob);
  settings = ReadLibrarySettings(*CreateRegistry());
  EXPECT_EQ(settings.report_user_name, "RAPOR_OKUR");
  EXPECT_EQ(settings.report_password.View(), "Gizli Parola 1");
}

TEST(Secret, PasswordInTheClearOrDamagedIsRefusedWithoutShowingIt) {
  testing::RegistryWriter writer(std::string(kSettingsKey).substr(1));
  // The first pair has the wrong registry type; the second has the right type, but its bytes are
  // no protected blob.
  for (const auto& [type, data] : {std::pair{RegistryType::String, std::string("acik-parola")},
                                   std::pair{RegistryType::Binary, std::string("acik-parola")}}) {
    writer.Set("ReportPassword", type, data);
    try {
      ReadLibrarySettings(*CreateRegistry());
      // Does not leave the test, so the second pair is still tried.
      ADD_FAILURE() << "an unprotected password was accepted";
    } catch (const SecretError& error) {
      EXPECT_EQ(std::string(error.what()).find("acik-parola"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace kavrelin::sys
