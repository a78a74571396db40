// The document writers: the golden page as text and as PNG, and the choice
// of writer by a file's extension.
#include "platform/render/document_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/render/png_file.h"
#include "platform/render/render_text.h"
#include "tests/platform/render/golden_page.h"
#include "tests/support/png_difference.h"
#include "tests/support/test_files.h"

namespace kavrelin::render {
namespace {

using golden::GoldenPage;
using kavrelin::testing::ReadFileOrEmpty;

const std::string kGoldenDir = KAVRELIN_GOLDEN_DIR;
const std::string kOutputDir = KAVRELIN_TEST_OUTPUT_DIR;

bool UpdatingGoldens() { return std::getenv("KAVRELIN_UPDATE_GOLDEN") != nullptr; }

TEST(DocumentWriterTest, GoldenPageAsText) {
  Document document;
  document.pages = {GoldenPage()};
  const std::string text = RenderText(document);
  if (UpdatingGoldens()) WriteTextFile(text, kGoldenDir + "/golden_page.txt");
  EXPECT_EQ(text, ReadFileOrEmpty(kGoldenDir + "/golden_page.txt"));
}

// Compares two images pixel by pixel: a pixel differs when a channel differs
// by more than kChannelTolerance; at most kDifferingShare of them may.
constexpr int kChannelTolerance = 48;
constexpr double kDifferingShare = 0.005;

TEST(DocumentWriterTest, GoldenPageAsPngWithinTolerance) {
  const std::string actual_path = kOutputDir + "/golden_page.png";
  const std::string golden_path = kGoldenDir + "/golden_page.png";
  WritePng(GoldenPage(), actual_path, kDefaultPngDpi);
  if (UpdatingGoldens()) WriteTextFile(ReadFileOrEmpty(actual_path), golden_path);
  const testing::PngDifference difference =
      testing::ComparePngFiles(actual_path, golden_path, kChannelTolerance);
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

TEST(DocumentWriterTest, WriterChoosesByExtensionAndRefusesOthers) {
  Document document;
  document.pages = {GoldenPage(), GoldenPage()};
  WriteDocument(document, kOutputDir + "/pages.PNG");
  EXPECT_FALSE(ReadFileOrEmpty(kOutputDir + "/pages.PNG").empty());
  EXPECT_FALSE(ReadFileOrEmpty(kOutputDir + "/pages-2.png").empty());
  WriteDocument(document, kOutputDir + "/pages.txt");
  EXPECT_EQ(ReadFileOrEmpty(kOutputDir + "/pages.txt"), RenderText(document));
  EXPECT_THROW(WriteDocument(document, kOutputDir + "/pages.docx"), std::runtime_error);
  EXPECT_THROW(WriteDocument(document, kOutputDir + "/missing/folder/x.pdf"), std::runtime_error);
}

}  // namespace
}  // namespace kavrelin::render
