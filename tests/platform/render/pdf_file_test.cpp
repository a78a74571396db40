// The PDF writer, read back with poppler and qpdf.
#include "platform/render/pdf_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kavrelin_version.h"
#include "platform/render/document_writer.h"
#include "tests/platform/render/golden_page.h"
#include "tests/support/test_files.h"

namespace kavrelin::render {
namespace {

using golden::GoldenPage;
using golden::kTurkishLetters;
using kavrelin::testing::ReadFileOrEmpty;

const std::string kOutputDir = KAVRELIN_TEST_OUTPUT_DIR;

TEST(PdfFileTest, PdfReadsBackWithEveryTurkishLetterAndEmbedsItsFonts) {
  Document document;
  document.title = "Üye Belgesi";
  document.pages = {GoldenPage(), GoldenPage()};
  const std::string path = kOutputDir + "/turkish.pdf";
  WriteDocument(document, path);
  const std::string text = kavrelin::testing::CommandOutput("pdftotext -layout '" + path + "' -");
  EXPECT_NE(text.find("İZMİR TİCARET ODASI"), std::string::npos) << text;
  EXPECT_NE(text.find("Sayın Işıl Çağlayan,"), std::string::npos) << text;
  EXPECT_NE(text.find(kTurkishLetters), std::string::npos) << text;
  EXPECT_NE(text.find('\f'), std::string::npos);  // two pages
  const std::string fonts = kavrelin::testing::CommandOutput("pdffonts '" + path + "'");
  EXPECT_NE(fonts.find("DejaVuSans-Bold"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSerif"), std::string::npos) << fonts;
  // pdffonts lists each font's "emb" column fifth from the end of its line.
  std::istringstream lines(fonts);
  std::string line;
  int font_lines = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    if (tokens.size() < 7 || line.rfind("name", 0) == 0 || line[0] == '-') continue;
    ++font_lines;
    EXPECT_EQ(tokens[tokens.size() - 5], "yes") << "not embedded: " << line;
  }
  EXPECT_EQ(font_lines, 4) << fonts;  // DejaVu Sans, its bold and oblique, DejaVu Serif
}

// SOURCE_DATE_EPOCH for one test's time, so that the PDF's dates are fixed.
class FixedSourceDate {
 public:
  explicit FixedSourceDate(const char* seconds) { setenv("SOURCE_DATE_EPOCH", seconds, 1); }
  ~FixedSourceDate() { unsetenv("SOURCE_DATE_EPOCH"); }
  FixedSourceDate(const FixedSourceDate&) = delete;
  FixedSourceDate& operator=(const FixedSourceDate&) = delete;
};

// Title, producer and dates (from SOURCE_DATE_EPOCH, so the same document
// gives the same bytes), the outline as bookmarks, and a file qpdf passes.
TEST(PdfFileTest, PdfCarriesItsMetadataAndOutlineAndPassesQpdf) {
  const FixedSourceDate date("1779192000");  // 2026-05-19 12:00:00 UTC
  Document document;
  document.title = "Üye Bilgi Formu";
  document.pages = {GoldenPage(), GoldenPage(), GoldenPage()};
  const std::string path = kOutputDir + "/metadata.pdf";
  WriteDocument(document, path);
  EXPECT_NE(kavrelin::testing::CommandOutput("qpdf --check '" + path + "' 2>&1; echo status $?")
                .find("status 0"),
            std::string::npos)
      << kavrelin::testing::CommandOutput("qpdf --check '" + path + "' 2>&1");
  const std::string info =
      kavrelin::testing::CommandOutput("TZ=UTC pdfinfo -isodates '" + path + "'");
  EXPECT_NE(info.find("Title:           Üye Bilgi Formu\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Producer:        Kavrelin " KAVRELIN_VERSION "\n"), std::string::npos)
      << info;
  EXPECT_NE(info.find("CreationDate:    2026-05-19T12:00:00"), std::string::npos) << info;
  EXPECT_NE(info.find("ModDate:         2026-05-19T12:00:00"), std::string::npos) << info;
  const std::string outline =
      kavrelin::testing::CommandOutput("qpdf --json --json-key=outlines '" + path + "'");
  for (const char* title :
       {"\"title\": \"Üye Bilgi Formu\"", "\"title\": \"Page 1\"", "\"title\": \"Page 3\""})
    EXPECT_NE(outline.find(title), std::string::npos) << title << "\n" << outline;
  EXPECT_NE(outline.find("\"destpageposfrom1\": 3"), std::string::npos) << outline;
  WriteDocument(document, kOutputDir + "/metadata-again.pdf");
  EXPECT_EQ(ReadFileOrEmpty(kOutputDir + "/metadata-again.pdf"), ReadFileOrEmpty(path));
}

// Fonts, glyphs and font subsets are kept for the process: a document
// written from what the first one left is the same file, and a different one
// in between (other glyphs, so another subset) changes nothing.
TEST(PdfFileTest, LaterDocumentsReuseTheProcessFonts) {
  const FixedSourceDate date("1779192000");
  Document document;
  document.pages = {GoldenPage()};
  WriteDocument(document, kOutputDir + "/first.pdf");
  Document other;
  other.pages = {Page{}};
  other.pages[0].texts.push_back(golden::Run(10000, 10000, "Başka bir belge: 0123456789 ĞÜŞ"));
  WriteDocument(other, kOutputDir + "/other.pdf");
  WriteDocument(document, kOutputDir + "/again.pdf");
  EXPECT_EQ(ReadFileOrEmpty(kOutputDir + "/again.pdf"), ReadFileOrEmpty(kOutputDir + "/first.pdf"));
  EXPECT_NE(kavrelin::testing::CommandOutput("pdftotext '" + kOutputDir + "/other.pdf' -")
                .find("Başka bir belge"),
            std::string::npos);
}

// A subset is named by a tag of its own (PDF readers take two fonts of one
// name for one font): the same text in two faces whose glyph ids agree, as
// DejaVu Sans and DejaVu Serif do for these letters, still gives two tags.
TEST(PdfFileTest, SubsetsOfTwoFacesWithTheSameGlyphIdsHaveTheirOwnTags) {
  Document document;
  document.pages = {Page{}};
  Font serif;
  serif.family = "DejaVu Serif";
  document.pages[0].texts.push_back(golden::Run(10000, 10000, "Sayın Işıl"));
  document.pages[0].texts.push_back(golden::Run(10000, 20000, "Sayın Işıl", serif));
  const std::string path = kOutputDir + "/two-faces.pdf";
  WriteDocument(document, path);
  const std::string fonts = kavrelin::testing::CommandOutput("pdffonts '" + path + "'");
  const std::size_t sans = fonts.find("+DejaVuSans ");
  const std::size_t serif_name = fonts.find("+DejaVuSerif ");
  ASSERT_NE(sans, std::string::npos) << fonts;
  ASSERT_NE(serif_name, std::string::npos) << fonts;
  ASSERT_GE(sans, 6u);
  ASSERT_GE(serif_name, 6u);
  EXPECT_NE(fonts.substr(sans - 6, 6), fonts.substr(serif_name - 6, 6)) << fonts;
}

}  // namespace
}  // namespace kavrelin::render
