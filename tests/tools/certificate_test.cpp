// The demo's activity certificate as a user prints it: the real program and
// library over a SQLite store through the real ODBC driver, the store's own
// certificate template and query, the manual fields answered. The PDF holds
// the chamber's logo (the store's shared picture ODA_LOGO, named by key) and
// the member's (a BLOB of ADR.KURUMLOGO, JPEG passed through), each once,
// and a QR code that zbarimg reads as the verification address with the
// certificate's number; a member without a logo gets the chamber's only.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/platform/sys/registry_writer.h"
#include "tests/support/sqlite_store.h"
#include "tests/support/test_files.h"

namespace kavrelin {
namespace {

class CertificateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.LoadDemo();
    const std::string store = KAVRELIN_STORE_DIR;
    store_.SetTemplate(testing::ReadFileOrEmpty(store + "/templates/2-faaliyet-belgesi.json"));
    store_.Execute("adr", "INSERT INTO kurumlogo VALUES (1003, X'" +
                              testing::HexOf(testing::ReadFileOrEmpty(store + "/images/1003.jpg")) +
                              "')");
    registry_.Set("ServerName", testing::RegistryType::String, store_.DataSourceName());
    answers_ = store_.Folder() + "/answers.json";
    std::ofstream(answers_) << R"({"showings": [{"form": "Form1", "actions": [
      {"type": "2026/1187", "into": "Edit1"}, {"click": "Tamam"}]}]})";
  }

  // The certificate of member as a PDF; its path.
  std::string Certificate(const std::string& member) {
    const std::string pdf = store_.Folder() + "/belge-" + member + ".pdf";
    EXPECT_EQ(testing::RunProgram(store_.Folder(), KAVRELIN_TOOL,
                                  "report --member " + member + " --sql 2 --item 2 --answers '" +
                                      answers_ + "' --out '" + pdf + "' --library '" +
                                      KAVRELIN_LIBRARY + "'",
                                  "KAVRELIN_SETTINGS=/nonexistent"),
              0)
        << testing::ReadFileOrEmpty(store_.Folder() + "/stderr");
    return pdf;
  }

  // pdfimages -list's type, size, colour and encoding of each image object.
  static std::string Images(const std::string& pdf) {
    return kavrelin::testing::CommandOutput(
        "pdfimages -list '" + pdf + "' | tail -n +3 | awk '{print $3, $4 \"x\" $5, $6, $9}'");
  }

  testing::SqliteStore store_;
  testing::RegistryWriter registry_{"SOFTWARE\\VELMORA\\APP"};
  std::string answers_;
};

TEST_F(CertificateTest, TheCertificateShowsBothLogosAndAQrCodeThatScans) {
  const std::string pdf = Certificate("1003");
  EXPECT_EQ(Images(pdf),
            "image 400x180 rgb image\nsmask 400x180 gray image\nimage 240x120 rgb jpeg\n");
  kavrelin::testing::CommandOutput("pdftoppm -r 200 -png '" + pdf + "' '" + store_.Folder() +
                                   "/sayfa'");
  const std::string scanned =
      kavrelin::testing::CommandOutput("zbarimg -q '" + store_.Folder() + "/sayfa-1.png'");
  EXPECT_EQ(scanned, "QR-Code:https://dogrula.velmoratso.org.tr/belge?sayi=2026/1187&uye=1003\n");
  EXPECT_NE(kavrelin::testing::CommandOutput("pdfinfo '" + pdf + "'").find("Metadata Stream: yes"),
            std::string::npos)
      << "the certificate is an archive PDF";
}

TEST_F(CertificateTest, AMemberWithoutALogoGetsTheChambersOnly) {
  EXPECT_EQ(Images(Certificate("1004")), "image 400x180 rgb image\nsmask 400x180 gray image\n");
}

// The chamber's logo is the store's shared picture ODA_LOGO (rb_resim): one
// removed after the template was checked prints as an empty box, and the
// log says where and why.
TEST_F(CertificateTest, AChambersLogoGoneFromTheStoreLeavesItsBoxEmptyAndSaysWhy) {
  store_.Execute("rapor", "DELETE FROM rb_resim WHERE RESIMKODU = 'ODA_LOGO'");
  EXPECT_EQ(Images(Certificate("1003")), "image 240x120 rgb jpeg\n");
  const std::string log = testing::ReadFileOrEmpty(store_.Folder() + "/stderr");
  EXPECT_NE(log.find("template.title.components[0] (key ODA_LOGO): the store holds no picture of "
                     "this key; the box stays empty"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace kavrelin
