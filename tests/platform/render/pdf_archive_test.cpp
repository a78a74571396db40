// PDF/A-2b as far as Debian's tools can check it (no full validator is
// packaged): qpdf finds the file sound; the catalogue has the sRGB output
// intent (GTS_PDFA1) whose profile is icc-profiles-free's sRGB.icc byte for
// byte, and an uncompressed XMP packet naming part 2, conformance B, with
// the title, producer and dates of the document information; every font
// is embedded; the trailer has an identifier and nothing is encrypted. A
// plain PDF carries none of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/document_writer.h"
#include "platform/render/image.h"
#include "tests/support/test_files.h"

namespace kavrelin::render {
namespace {

// Writes one small document through WriteDocument, once as an archive PDF and once plain, and
// inspects the results from outside with qpdf and pdffonts. Both tests build the same page and
// differ only in the profile, so what one file has and the other lacks comes from the profile. The
// object graph is read from qpdf's JSON by following references from the trailer to the catalogue
// and onwards; stream contents are fetched by separate qpdf calls using the object numbers found
// there.
Document ArchiveDocument(PdfProfile profile) {
  Page page;
  // The first entry spells out std::pair so that the list's element type can be deduced; the
  // second, in bare braces, converts to it.
  for (const auto& [family, bold] : {std::pair{"DejaVu Sans", true}, {"DejaVu Serif", false}}) {
    TextRun run;
    // The count of runs already on the page sets the line: 10000 for the first, 18000 for the
    // second, clear of each other at 6000 high.
    run.top_um = 10000 + static_cast<int>(page.texts.size()) * 8000;
    run.width_um = 150000;
    run.height_um = 6000;
    run.baseline_um = 5000;
    run.font.family = family;
    run.font.bold = bold;
    run.text = "Faaliyet Belgesi: Çağlayan İşletmeleri";
    page.texts.push_back(run);
  }
  ImageShape logo;
  logo.frame_width_um = logo.width_um = 40000;
  logo.frame_height_um = logo.height_um = 20000;
  logo.frame_top_um = logo.top_um = 40000;
  // This image has an alpha plane, so the archive file is also checked with transparency in it.
  logo.image = DecodeImage(
      kavrelin::testing::ReadFileOrEmpty(std::string(KAVRELIN_TEST_IMAGE_DIR) + "/quadrants.png"));
  page.images.push_back(logo);
  Document document;
  // The ampersand and angle brackets must be escaped in the XMP but not in the information
  // dictionary, and the Turkish letters need Unicode in both.
  document.title = "Üye Belgesi & <Arşiv>";
  document.pdf_profile = profile;
  document.pages = {page};
  return document;
}

// The object a reference names ("17 0 R") in qpdf's JSON.
const nlohmann::json& Object(const nlohmann::json& objects, const std::string& reference) {
  // A reference to a missing object makes at() throw, which fails the test.
  return objects.at("obj:" + reference);
}

TEST(PdfArchiveTest, AnArchivePdfCarriesItsOutputIntentMetadataAndFonts) {
  // putenv keeps the pointer instead of copying the text, so the array is static to outlive this
  // function.
  static char epoch[] = "SOURCE_DATE_EPOCH=1766534400";  // 2025-12-24 00:00:00 UTC
  ASSERT_EQ(putenv(epoch), 0);
  kavrelin::testing::TestFolder folder(KAVRELIN_TEST_OUTPUT_DIR);
  const std::string pdf = (folder / "archive.pdf").string();
  WriteDocument(ArchiveDocument(PdfProfile::PdfA2b), pdf);

  // The shell appends qpdf's exit code to the captured output, as the output alone would not show
  // it. Status 0 means neither errors nor warnings.
  EXPECT_NE(kavrelin::testing::CommandOutput("qpdf --check '" + pdf + "' 2>&1; echo status $?")
                .find("status 0"),
            std::string::npos);
  const auto json = nlohmann::json::parse(
      kavrelin::testing::CommandOutput("qpdf --json=2 --json-key=qpdf '" + pdf + "'"));
  // In version 2 of the JSON, "qpdf" is an array: element 0 describes the file, element 1 maps the
  // object keys and the trailer.
  const nlohmann::json& objects = json.at("qpdf").at(1);
  const nlohmann::json& trailer = objects.at("trailer").at("value");
  EXPECT_EQ(trailer.at("/ID").size(), 2u);
  EXPECT_FALSE(trailer.contains("/Encrypt"));
  const nlohmann::json& catalog = Object(objects, trailer.at("/Root")).at("value");
  ASSERT_EQ(catalog.at("/OutputIntents").size(), 1u);
  const nlohmann::json& intent = catalog.at("/OutputIntents").at(0);
  EXPECT_EQ(intent.at("/S"), "/GTS_PDFA1");
  // qpdf prefixes Unicode text strings with "u:", while names such as /GTS_PDFA1 keep their slash.
  EXPECT_EQ(intent.at("/OutputConditionIdentifier"), "u:sRGB IEC61966-2.1");
  const std::string profile = intent.at("/DestOutputProfile");
  EXPECT_EQ(Object(objects, profile).at("stream").at("dict").at("/N"), 3);
  // --show-object wants the bare object number, so "17 0 R" is cut to "17". The filtered output is
  // the decompressed stream, which makes the byte comparison independent of how the profile is
  // compressed.
  const std::string profile_number = profile.substr(0, profile.find(' '));
  EXPECT_EQ(kavrelin::testing::CommandOutput("qpdf --show-object=" + profile_number +
                                             " --filtered-stream-data '" + pdf + "'"),
            kavrelin::testing::ReadFileOrEmpty("/usr/share/color/icc/sRGB.icc"))
      << "the profile is icc-profiles-free's sRGB";

  const std::string metadata = catalog.at("/Metadata");
  const nlohmann::json& metadata_dictionary = Object(objects, metadata).at("stream").at("dict");
  EXPECT_EQ(metadata_dictionary.at("/Subtype"), "/XML");
  EXPECT_FALSE(metadata_dictionary.contains("/Filter")) << "XMP stays readable";
  const std::string xmp = kavrelin::testing::CommandOutput(
      "qpdf --show-object=" + metadata.substr(0, metadata.find(' ')) + " --filtered-stream-data '" +
      pdf + "'");
  // The information dictionary and the XMP must tell the same story in different notations:
  // D:20251224000000Z here is 2025-12-24T00:00:00Z there, and & becomes &amp;.
  const nlohmann::json& info = Object(objects, trailer.at("/Info")).at("value");
  EXPECT_EQ(info.at("/Title"), "u:Üye Belgesi & <Arşiv>");
  EXPECT_EQ(info.at("/CreationDate"), "u:D:20251224000000Z");
  EXPECT_EQ(info.at("/Producer"), "u:Kavrelin " + std::string(KAVRELIN_TEST_VERSION));
  const std::string producer = "<pdf:Producer>Kavrelin " KAVRELIN_TEST_VERSION "</pdf:Producer>";
  for (const std::string& expected : std::vector<std::string>{
           "<pdfaid:part>2</pdfaid:part>", "<pdfaid:conformance>B</pdfaid:conformance>",
           "<rdf:li xml:lang=\"x-default\">Üye Belgesi &amp; &lt;Arşiv&gt;</rdf:li>",
           "<xmp:CreateDate>2025-12-24T00:00:00Z</xmp:CreateDate>",
           "<xmp:ModifyDate>2025-12-24T00:00:00Z</xmp:ModifyDate>", producer})
    EXPECT_NE(xmp.find(expected), std::string::npos) << expected << "\n" << xmp;
  // rfind at position 0 is a starts-with test: the packet header must be the very first bytes of
  // the stream.
  EXPECT_EQ(xmp.rfind("<?xpacket begin=", 0), 0u);
  EXPECT_NE(xmp.find("<?xpacket end=\"w\"?>"), std::string::npos);

  // name type encoding emb sub uni object ID: every font embedded.
  const std::string fonts = kavrelin::testing::CommandOutput("pdffonts '" + pdf + "' | tail -n +3");
  EXPECT_NE(fonts.find("DejaVuSans-Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSerif"), std::string::npos) << fonts;
  std::size_t lines = 0;
  // One line per font, the two header lines having been cut off by tail. Stepping past each hit
  // keeps the search from finding it again.
  for (std::size_t at = 0; (at = fonts.find('\n', at)) != std::string::npos; ++at) ++lines;
  std::size_t embedded = 0;
  for (std::size_t at = 0; (at = fonts.find(" yes yes yes ", at)) != std::string::npos; ++at)
    ++embedded;
  // Any font whose emb, sub or uni column is not yes leaves this count short. Two empty counts
  // would agree as well, but the name checks above rule that out.
  EXPECT_EQ(embedded, lines) << fonts;
}

// Guards against archive entries leaking into ordinary output, looking in the catalogue, where the
// archive test finds them.
TEST(PdfArchiveTest, APlainPdfHasNoOutputIntentNorMetadata) {
  kavrelin::testing::TestFolder folder(KAVRELIN_TEST_OUTPUT_DIR);
  const std::string pdf = (folder / "plain.pdf").string();
  WriteDocument(ArchiveDocument(PdfProfile::Plain), pdf);
  const auto json = nlohmann::json::parse(
      kavrelin::testing::CommandOutput("qpdf --json=2 --json-key=qpdf '" + pdf + "'"));
  const nlohmann::json& objects = json.at("qpdf").at(1);
  const nlohmann::json& catalog =
      Object(objects, objects.at("trailer").at("value").at("/Root")).at("value");
  EXPECT_FALSE(catalog.contains("/OutputIntents"));
  EXPECT_FALSE(catalog.contains("/Metadata"));
}

}  // namespace
}  // namespace kavrelin::render
