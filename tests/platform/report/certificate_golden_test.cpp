// An activity certificate as an archive PDF, in both builds: a logo with
// transparency (PNG), a photo (JPEG), a member's logo from a BLOB field, a
// QR code and an EAN-13 over the member's data, text in two families,
// written as PDF/A-2b. The Linux build may rewrite the golden
// (KAVRELIN_UPDATE_GOLDEN=1); the Windows build only compares, so the two
// write the same PDF: the same decoded pixels, the same deflated streams,
// the same bars, the same metadata and profile. The golden is the PDF as
// text, streams inflated (pdf_dump.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/render/document_writer.h"
#include "platform/report/report.h"
#include "platform/sys/base64.h"
#include "tests/platform/report/in_memory_data_view_fake.h"
#include "tests/support/pdf_dump.h"
#include "tests/support/test_files.h"

namespace kavrelin::engine {
namespace {

using kavrelin::testing::ReadFileOrEmpty;
using testing::InMemoryDataViewFake;

std::string ImageFile(const std::string& name) {
  return ReadFileOrEmpty(std::string(KAVRELIN_TEST_IMAGE_DIR) + "/" + name);
}

std::string CertificateTemplate() {
  return R"({"kavrelin_template": 1, "name": "Faaliyet Belgesi", "pdf_profile": "PDF/A-2b",
    "page": {"paper": "A5", "width_um": 148000, "height_um": 210000,
             "margins_um": {"left": 10000, "top": 10000, "right": 10000, "bottom": 10000}},
    "title": {"height_um": 60000, "components": [
      {"kind": "image", "fit": "keep", "width_um": 30000, "height_um": 15000, "data": ")" +
         sys::EncodeBase64(ImageFile("quadrants.png")) + R"("},
      {"kind": "label", "text": "FAALİYET BELGESİ", "left_um": 35000, "width_um": 60000,
       "height_um": 8000, "alignment": "center", "font": {"size_pt": 14, "bold": true}},
      {"kind": "field_image", "pipeline": "Pip_Rapor", "field": "LOGO", "fit": "stretch",
       "left_um": 98000, "width_um": 30000, "height_um": 15000, "pen_width_um": 300},
      {"kind": "memo", "text": "Sayın {Pip_Rapor.UNVAN}, üyeliğiniz sürmektedir.",
       "top_um": 20000, "width_um": 128000, "height_um": 5000,
       "font": {"family": "DejaVu Serif", "italic": true}},
      {"kind": "image", "fit": "original", "top_um": 30000, "width_um": 20000, "height_um": 25000,
       "data": ")" +
         sys::EncodeBase64(ImageFile("photo.jpg")) + R"("},
      {"kind": "barcode", "symbology": "qr", "qr_level": "M",
       "text": "https://dogrula.example/belge/{Pip_Rapor.BELGENO}",
       "left_um": 40000, "top_um": 30000, "width_um": 25000, "height_um": 25000},
      {"kind": "barcode", "symbology": "ean13", "text": "869000000001",
       "left_um": 75000, "top_um": 35000, "width_um": 40000, "height_um": 20000,
       "font": {"size_pt": 8}}]}})";
}

bool MayUpdateGolden() {
  return KAVRELIN_MAY_UPDATE_GOLDEN && std::getenv("KAVRELIN_UPDATE_GOLDEN") != nullptr;
}

TEST(CertificateGoldenTest, TheArchiveCertificateIsTheSamePdfInBothBuilds) {
  static char epoch[] = "SOURCE_DATE_EPOCH=1766534400";
  ASSERT_EQ(putenv(epoch), 0);
  InMemoryDataViewFake rows({{"UNVAN"}, {"LOGO", ValueKind::Blob}, {"BELGENO"}},
                            {{"Anadolu Makine İmalat A.Ş.", ImageFile("grey.png"), "2026/1187"}});
  DBPipeline pipeline("Pip_Rapor", &rows);
  Report report;
  report.AddPipeline(&pipeline);
  report.MainPipeline = &pipeline;
  report.LoadFromBytes(CertificateTemplate());
  render::WriteDocument(report.Generate(), "certificate.pdf");
  const std::string readable = kavrelin::testing::ReadablePdf(ReadFileOrEmpty("certificate.pdf"));
  const std::string golden = std::string(KAVRELIN_GOLDEN_DIR) + "/certificate.pdf.txt";
  if (MayUpdateGolden()) render::WriteTextFile(readable, golden);
  const std::string change = kavrelin::testing::DifferingLines(ReadFileOrEmpty(golden), readable);
  EXPECT_TRUE(change.empty()) << change;
}

}  // namespace
}  // namespace kavrelin::engine
