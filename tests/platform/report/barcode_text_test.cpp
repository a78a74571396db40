// QR codes in the text output: laid out from a template, written by the
// text writer, the half blocks read back into modules and compared with
// zint's own matrix for the value (and, on Linux, scanned by zbarimg off a
// picture drawn from the text alone).
#include <gtest/gtest.h>
#include <zint.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_text.h"
#include "platform/report/report.h"
#include "tests/platform/report/in_memory_data_view_fake.h"
#include "tests/support/test_files.h"

namespace kavrelin::engine {
namespace {

using testing::InMemoryDataViewFake;

constexpr const char* kUpper = "\u2580";
constexpr const char* kLower = "\u2584";
constexpr const char* kFull = "\u2588";

// Rows of '#' (dark) and '.' (light), one per module row: a failing
// comparison shows where the modules differ.
using Matrix = std::vector<std::string>;

std::string Joined(const Matrix& matrix) {
  std::string text;
  for (const std::string& row : matrix) text += row + "\n";
  return text;
}

// zint's modules for the value at level M, with the four light modules a
// QR code's margin takes on each side.
Matrix ZintMatrix(const std::string& value) {
  std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                  &ZBarcode_Delete);
  symbol->symbology = BARCODE_QRCODE;
  symbol->input_mode = UNICODE_MODE;
  symbol->option_1 = 2;  // M
  EXPECT_LT(ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(value.data()),
                            static_cast<int>(value.size())),
            ZINT_ERROR)
      << symbol->errtxt;
  constexpr int kQuiet = 4;
  const int side = symbol->width + 2 * kQuiet;
  Matrix matrix(static_cast<std::size_t>(side), std::string(static_cast<std::size_t>(side), '.'));
  for (int row = 0; row < symbol->rows; ++row) {
    for (int column = 0; column < symbol->width; ++column) {
      if ((symbol->encoded_data[row][column / 8] >> (column % 8)) & 1)
        matrix[static_cast<std::size_t>(row + kQuiet)][static_cast<std::size_t>(column + kQuiet)] =
            '#';
    }
  }
  return matrix;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin);
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

bool HasBlocks(const std::string& line) {
  return line.find(kFull) != std::string::npos || line.find(kUpper) != std::string::npos ||
         line.find(kLower) != std::string::npos;
}

// The code read back from the text: the lines with blocks, from the first
// block to the last one of a line (a line's text after a blank column past
// the code is not part of it); each cell two modules.
Matrix ReadBack(const std::vector<std::string>& lines, std::size_t width) {
  Matrix matrix;
  for (const std::string& line : lines) {
    if (!HasBlocks(line)) continue;
    std::string upper, lower;
    std::size_t offset = line.find_first_not_of(' ');
    while (offset < line.size() && upper.size() < width) {
      const std::string cell = line.compare(offset, 3, kFull) == 0    ? kFull
                               : line.compare(offset, 3, kUpper) == 0 ? kUpper
                               : line.compare(offset, 3, kLower) == 0 ? kLower
                                                                      : " ";
      offset += cell.size();
      upper += cell == kFull || cell == kUpper ? '.' : '#';
      lower += cell == kFull || cell == kLower ? '.' : '#';
    }
    matrix.push_back(upper);
    matrix.push_back(lower);
  }
  return matrix;
}

constexpr const char* kValue = "https://dogrula.example/belge?sayi=2026/1187&uye=1001";

// A QR code in a 90 mm box with a label beside it and a line below; a
// second code in a 20 mm box, too small for its modules at a cell each.
std::string CodeTemplate() {
  return R"({"kavrelin_template": 1, "name": "Belge",
    "title": {"height_um": 100000, "components": [
      {"kind": "barcode", "symbology": "qr", "text": ")" +
         std::string(kValue) + R"(", "width_um": 90000, "height_um": 90000},
      {"kind": "label", "text": "Doğrulama", "left_um": 100000, "top_um": 30000,
       "width_um": 40000, "height_um": 5000},
      {"kind": "barcode", "symbology": "qr", "text": "KÜÇÜK", "left_um": 150000,
       "width_um": 20000, "height_um": 20000},
      {"kind": "label", "text": "Sonraki", "top_um": 92000, "width_um": 40000,
       "height_um": 5000}]}
  })";
}

TEST(QrTextTest, TheTextShowsTheModulesOfAFittingCodeAndTheValueOfASmallOne) {
  InMemoryDataViewFake rows{{{"A"}}, {{"1"}}};
  DBPipeline main{"Pip_Rapor", &rows};
  Report report;
  report.MainPipeline = &main;
  report.AddPipeline(&main);
  report.LoadFromBytes(CodeTemplate());
  const std::string text = render::RenderText(report.Generate());
  const std::vector<std::string> lines = Lines(text);
  const Matrix expected = ZintMatrix(kValue);
  Matrix read = ReadBack(lines, expected.size());
  if (read.size() == expected.size() + 1) read.pop_back();  // the blank half below an odd side
  EXPECT_EQ(Joined(read), Joined(expected)) << text;

  // The small code's value on the first line, after the code; the label
  // beside the code on a line of it; the line below after its last line.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find(kFull), std::string::npos) << text;
  const std::string after_code = lines[0].substr(lines[0].rfind(kFull) + 3);
  EXPECT_EQ(after_code.substr(after_code.find_first_not_of(' ')), "KÜÇÜK") << text;
  std::size_t label = 0, last_code = 0;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (lines[index].find("Doğrulama") != std::string::npos) label = index;
    if (HasBlocks(lines[index])) last_code = index;
  }
  EXPECT_TRUE(HasBlocks(lines[label]) && label > 0) << text;
  ASSERT_EQ(lines.size(), last_code + 2) << text;
  EXPECT_EQ(lines.back(), "Sonraki") << text;

#ifndef _WIN32
  // Drawn from the text alone, four pixels a module, the code scans as
  // its value.
  kavrelin::testing::TestFolder folder{KAVRELIN_TEST_OUTPUT_DIR};
  const std::string picture = (folder / "qr.pgm").string();
  {
    constexpr std::size_t kScale = 4;
    std::ofstream out(picture, std::ios::binary);
    out << "P5 " << read.size() * kScale << " " << read.size() * kScale << " 255\n";
    for (const std::string& row : read) {
      for (std::size_t repeat = 0; repeat < kScale; ++repeat) {
        for (const char module : row) out << std::string(kScale, module == '#' ? '\0' : '\xff');
      }
    }
  }
  EXPECT_EQ(kavrelin::testing::CommandOutput("zbarimg -q --raw '" + picture + "' 2>/dev/null"),
            std::string(kValue) + "\n");
#endif
}

}  // namespace
}  // namespace kavrelin::engine
