/*
 * Writes a fixed sample page as PDF, plain text and PNG and judges what comes out. The PDFs are
 * read back with the command-line tools pdftotext, pdffonts, pdfinfo and qpdf, while the text and
 * PNG results are compared with stored golden files. Sample runs take their box height and
 * baseline from the real font metrics, and each test writes into the output folder before it reads
 * anything back. Tests that compare dates or whole PDF files hold SOURCE_DATE_EPOCH fixed while
 * they write. With KAVRELIN_UPDATE_GOLDEN set, the golden tests first replace the stored files by
 * the current output and then compare with that.
 */
#include "platform/render/render_cairo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kavrelin_version.h"
#include "platform/render/document_writer.h"
#include "platform/render/pdf_writer.h"
#include "platform/render/render_text.h"
#include "platform/render/text_metrics.h"
#include "tests/support/png_difference.h"
#include "tests/support/test_files.h"

namespace kavrelin::render {
namespace {

const std::string kGoldenDir = KAVRELIN_GOLDEN_DIR;
const std::string kOutputDir = KAVRELIN_TEST_OUTPUT_DIR;
// Ends with both Turkish pairs, dotless I ı and dotted İ i, so a writer that mixes them up fails
// the search for the whole string.
const char* const kTurkishLetters = "ÇĞİÖŞÜ çğıöşü Iı İi";

// Every run is 120 mm wide whatever its text; height and baseline come from the font, so a 14 pt
// title gets a taller box than 10 pt text.
TextRun Run(int left_um, int top_um, const std::string& text, Font font = {},
            Alignment alignment = Alignment::Left) {
  const std::unique_ptr<TextMetrics> metrics = CreateTextMetrics();
  TextRun run;
  run.left_um = left_um;
  run.top_um = top_um;
  run.width_um = 120000;
  run.height_um = metrics->Extents(font).LineHeightUm();
  run.baseline_um = metrics->Extents(font).ascent_um;
  run.alignment = alignment;
  run.font = font;
  run.text = text;
  return run;
}

// A small page that uses every kind of shape and the Turkish letters.
Page GoldenPage() {
  Page page;
  page.width_um = 105000;  // A6
  page.height_um = 148000;
  page.rects.push_back({8000, 8000, 89000, 20000, 400, {31, 58, 147}, true, {230, 236, 250}});
  page.lines.push_back({8000, 34000, 97000, 34000, 300, {200, 0, 0}});
  Font title;
  title.size_tenths_pt = 140;
  title.bold = true;
  title.color = {31, 58, 147};
  page.texts.push_back(Run(10000, 12000, "İZMİR TİCARET ODASI", title));
  Font italic;
  italic.italic = true;
  italic.underline = true;
  page.texts.push_back(Run(10000, 40000, "Sayın Işıl Çağlayan,", italic));
  page.texts.push_back(Run(10000, 50000, kTurkishLetters));
  Font serif;
  serif.family = "DejaVu Serif";
  // A right-aligned run ends at left plus width: -25000 + 120000 = 95000 um, 10 mm inside the
  // right edge of the 105 mm page. The negative left is therefore intended.
  page.texts.push_back(Run(-25000, 60000, "1.234,50 TL", serif, Alignment::Right));
  return page;
}

using kavrelin::testing::ReadFileOrEmpty;

// Returns what the command prints on standard output. The exit status is dropped and standard
// error is not captured, so a caller that needs them adds "echo status $?" or "2>&1" to the
// command. A pipe that cannot be opened gives an empty string, which then fails the caller's
// search.
std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> chunk{};
  std::size_t read = 0;
  while ((read = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), read);
  pclose(pipe);
  return output;
}

// Being set is enough: an empty value or "0" also updates the goldens.
bool UpdatingGoldens() { return std::getenv("KAVRELIN_UPDATE_GOLDEN") != nullptr; }

TEST(RenderCairoTest, PdfReadsBackWithEveryTurkishLetterAndEmbedsItsFonts) {
  Document document;
  document.title = "Üye Belgesi";
  document.pages = {GoldenPage(), GoldenPage()};
  const std::string path = kOutputDir + "/turkish.pdf";
  WriteDocument(document, path);
  const std::string text = RunCommand("pdftotext -layout '" + path + "' -");
  EXPECT_NE(text.find("İZMİR TİCARET ODASI"), std::string::npos) << text;
  EXPECT_NE(text.find("Sayın Işıl Çağlayan,"), std::string::npos) << text;
  EXPECT_NE(text.find(kTurkishLetters), std::string::npos) << text;
  EXPECT_NE(text.find('\f'), std::string::npos);  // two pages
  const std::string fonts = RunCommand("pdffonts '" + path + "'");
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
    // Skips the heading, the dashed rule and short lines. The size test comes first because
    // line[0] may be read only as a character of a non-empty line.
    if (tokens.size() < 7 || line.rfind("name", 0) == 0 || line[0] == '-') continue;
    ++font_lines;
    // Counted from the end because the type may be one word or two ("CID TrueType"). After "emb"
    // come "sub", "uni" and the two numbers of the object ID, so with 9 words the index is 4.
    EXPECT_EQ(tokens[tokens.size() - 5], "yes") << "not embedded: " << line;
  }
  EXPECT_EQ(font_lines, 4) << fonts;  // DejaVu Sans, its bold and oblique, DejaVu Serif
}

// SOURCE_DATE_EPOCH for one test's time, so that the PDF's dates are fixed.
class FixedSourceDate {
 public:
  explicit FixedSourceDate(const char* seconds) { setenv("SOURCE_DATE_EPOCH", seconds, 1); }
  ~FixedSourceDate() { unsetenv("SOURCE_DATE_EPOCH"); }
  // A copy would unset the variable at its own end, while the first object still counts on it.
  FixedSourceDate(const FixedSourceDate&) = delete;
  FixedSourceDate& operator=(const FixedSourceDate&) = delete;
};

// Title, producer and dates (from SOURCE_DATE_EPOCH, so the same document
// gives the same bytes), the outline as bookmarks, and a file qpdf passes.
TEST(RenderCairoTest, PdfCarriesItsMetadataAndOutlineAndPassesQpdf) {
  const FixedSourceDate date("1779192000");  // 2026-05-19 12:00:00 UTC
  Document document;
  document.title = "Üye Bilgi Formu";
  document.pages = {GoldenPage(), GoldenPage(), GoldenPage()};
  const std::string path = kOutputDir + "/metadata.pdf";
  WriteDocument(document, path);
  // The shell prints the exit status as text because RunCommand returns only output. qpdf exits
  // with 3 for mere warnings, so those fail here too.
  EXPECT_NE(RunCommand("qpdf --check '" + path + "' 2>&1; echo status $?").find("status 0"),
            std::string::npos)
      << RunCommand("qpdf --check '" + path + "' 2>&1");
  // TZ=UTC makes pdfinfo print the same hour on a machine in any time zone.
  const std::string info = RunCommand("TZ=UTC pdfinfo -isodates '" + path + "'");
  EXPECT_NE(info.find("Title:           Üye Bilgi Formu\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Producer:        Kavrelin " KAVRELIN_VERSION "\n"), std::string::npos)
      << info;
  EXPECT_NE(info.find("CreationDate:    2026-05-19T12:00:00"), std::string::npos) << info;
  EXPECT_NE(info.find("ModDate:         2026-05-19T12:00:00"), std::string::npos) << info;
  const std::string outline = RunCommand("qpdf --json --json-key=outlines '" + path + "'");
  for (const char* title :
       {"\"title\": \"Üye Bilgi Formu\"", "\"title\": \"Page 1\"", "\"title\": \"Page 3\""})
    EXPECT_NE(outline.find(title), std::string::npos) << title << "\n" << outline;
  // Positions count from 1, so 3 shows that a bookmark really leads to the last of the three
  // pages.
  EXPECT_NE(outline.find("\"destpageposfrom1\": 3"), std::string::npos) << outline;
  WriteDocument(document, kOutputDir + "/metadata-again.pdf");
  EXPECT_EQ(ReadFileOrEmpty(kOutputDir + "/metadata-again.pdf"), ReadFileOrEmpty(path));
}

// Fonts, glyphs and font subsets are kept for the process: a document
// written from what the first one left is the same file, and a different one
// in between (other glyphs, so another subset) changes nothing.
TEST(RenderCairoTest, LaterDocumentsReuseTheProcessFonts) {
  // Without a fixed date, first.pdf and again.pdf could differ merely because the clock moved on
  // between them.
  const FixedSourceDate date("1779192000");
  Document document;
  document.pages = {GoldenPage()};
  WriteDocument(document, kOutputDir + "/first.pdf");
  Document other;
  other.pages = {Page{}};
  // The full name is needed: a TEST body is a member of a class derived from ::testing::Test,
  // whose own Run() hides the helper above.
  other.pages[0].texts.push_back(
      ::kavrelin::render::Run(10000, 10000, "Başka bir belge: 0123456789 ĞÜŞ"));
  WriteDocument(other, kOutputDir + "/other.pdf");
  WriteDocument(document, kOutputDir + "/again.pdf");
  EXPECT_EQ(ReadFileOrEmpty(kOutputDir + "/again.pdf"), ReadFileOrEmpty(kOutputDir + "/first.pdf"));
  EXPECT_NE(RunCommand("pdftotext '" + kOutputDir + "/other.pdf' -").find("Başka bir belge"),
            std::string::npos);
}

TEST(RenderCairoTest, GoldenPageAsText) {
  Document document;
  document.pages = {GoldenPage()};
  const std::string text = RenderText(document);
  if (UpdatingGoldens()) WriteTextFile(text, kGoldenDir + "/golden_page.txt");
  EXPECT_EQ(text, ReadFileOrEmpty(kGoldenDir + "/golden_page.txt"));
}

// Compares two images pixel by pixel: a pixel differs when a channel differs
// by more than kChannelTolerance; at most kDifferingShare of them may.
constexpr int kChannelTolerance = 48;
// For a page 397 pixels wide and about 560 high this allows roughly 1,100 differing pixels.
constexpr double kDifferingShare = 0.005;

TEST(RenderCairoTest, GoldenPageAsPngWithinTolerance) {
  const std::string actual_path = kOutputDir + "/golden_page.png";
  const std::string golden_path = kGoldenDir + "/golden_page.png";
  WritePng(GoldenPage(), actual_path, kDefaultPngDpi);
  if (UpdatingGoldens()) WriteTextFile(ReadFileOrEmpty(actual_path), golden_path);
  const testing::PngDifference difference =
      testing::ComparePngFiles(actual_path, golden_path, kChannelTolerance);
  // These checks stop the test in order: without a golden image its size means nothing, and
  // without equal sizes the share of differing pixels means nothing.
  ASSERT_TRUE(difference.golden_read) << golden_path;
  const int width = difference.actual_width;
  const int height = difference.actual_height;
  ASSERT_EQ(width, difference.golden_width);
  ASSERT_EQ(height, difference.golden_height);
  ASSERT_EQ(width, 397);  // 105 mm at 96 dpi
  const long differing = difference.differing;
  EXPECT_GT(difference.inked, 1000);  // the page is really drawn
  EXPECT_LE(static_cast<double>(differing), kDifferingShare * width * height)
      << differing << " pixels differ";
}

TEST(RenderCairoTest, WriterChoosesByExtensionAndRefusesOthers) {
  Document document;
  document.pages = {GoldenPage(), GoldenPage()};
  // The extension is matched without regard to case. A PNG holds one page, so page two goes to a
  // file of its own, with "-2" after the stem and a lower-case extension.
  WriteDocument(document, kOutputDir + "/pages.PNG");
  EXPECT_FALSE(ReadFileOrEmpty(kOutputDir + "/pages.PNG").empty());
  EXPECT_FALSE(ReadFileOrEmpty(kOutputDir + "/pages-2.png").empty());
  WriteDocument(document, kOutputDir + "/pages.txt");
  EXPECT_EQ(ReadFileOrEmpty(kOutputDir + "/pages.txt"), RenderText(document));
  EXPECT_THROW(WriteDocument(document, kOutputDir + "/pages.docx"), std::runtime_error);
  // A missing folder is an error; the writer does not create it.
  EXPECT_THROW(WriteDocument(document, kOutputDir + "/missing/folder/x.pdf"), std::runtime_error);
}

}  // namespace
}  // namespace kavrelin::render
