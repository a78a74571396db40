// The barcode encoder: a value becomes bars and text in symbol units, and
// a value the symbology cannot take is refused with zint's reason. (That
// the bars scan as their value is shown on rendered pages, with zbarimg, in
// tests/platform/report/image_output_test.cpp.)
#include "platform/render/barcode.h"

#include <gtest/gtest.h>

#include <string>

namespace kavrelin::render {
namespace {

BarcodeRequest Request(BarcodeSymbology symbology, std::string value) {
  BarcodeRequest request;
  request.symbology = symbology;
  request.value = std::move(value);
  return request;
}

std::string AllText(const BarcodeSymbol& symbol) {
  std::string text;
  for (const BarcodeText& piece : symbol.texts) text += piece.text;
  return text;
}

TEST(BarcodeTest, ValuesBecomeBarsAndTheirText) {
  const BarcodeSymbol code128 = EncodeBarcode(Request(BarcodeSymbology::Code128, "2026/1187"));
  EXPECT_GT(code128.bars.size(), 10u);
  EXPECT_EQ(AllText(code128), "2026/1187");

  // Twelve digits get their check digit; the text shows all thirteen.
  const BarcodeSymbol ean = EncodeBarcode(Request(BarcodeSymbology::Ean13, "869000000001"));
  EXPECT_EQ(AllText(ean), "8690000000012");  // 8+18+9+3 = 38: check digit 2

  BarcodeRequest qr = Request(BarcodeSymbology::Qr, "https://dogrula.example/2026/1187");
  qr.qr_level = QrErrorLevel::H;
  const BarcodeSymbol high = EncodeBarcode(qr);
  qr.qr_level = QrErrorLevel::L;
  const BarcodeSymbol low = EncodeBarcode(qr);
  EXPECT_EQ(high.width, high.height) << "a QR code is square";
  EXPECT_GT(high.width, low.width) << "more error correction takes more modules";
  EXPECT_TRUE(high.texts.empty());
}

TEST(BarcodeTest, ValuesTheSymbologyCannotTakeAreRefusedWithTheReason) {
  const struct {
    BarcodeSymbology symbology;
    const char* value;
    const char* reason;
  } cases[] = {
      {BarcodeSymbology::Ean13, "86900000ABCD", "EAN-13 takes 12 digits"},
      {BarcodeSymbology::Ean13, "12345", "EAN-13 takes 12 digits"},
      {BarcodeSymbology::Ean13, "8690000000010", "Invalid check digit"},
      {BarcodeSymbology::Code128, "Ağaç", "Invalid character"},
      {BarcodeSymbology::Qr, "", "the value is empty"},
  };
  for (const auto& entry : cases) {
    try {
      EncodeBarcode(Request(entry.symbology, entry.value));
      ADD_FAILURE() << entry.value << " was encoded";
    } catch (const BarcodeError& error) {
      EXPECT_NE(std::string(error.what()).find(entry.reason), std::string::npos)
          << entry.value << ": " << error.what();
    }
  }
}

// Equal requests share one symbol; any option or a value makes another; a
// refused value keeps its reason; a full cache starts again and still
// answers right.
TEST(BarcodeTest, TheCacheEncodesEachDistinctRequestOnce) {
  BarcodeCache cache;
  BarcodeRequest qr = Request(BarcodeSymbology::Qr, "https://dogrula.example/2026/1187");
  const auto first = cache.Encode(qr);
  EXPECT_EQ(cache.Encode(qr), first);
  qr.qr_level = QrErrorLevel::H;
  const auto high = cache.Encode(qr);
  EXPECT_NE(high, first);
  EXPECT_EQ(high->side, EncodeBarcode(qr).side);
  const BarcodeRequest bad = Request(BarcodeSymbology::Ean13, "12345");
  for (int round = 0; round < 2; ++round)
    EXPECT_THROW(
        {
          try {
            cache.Encode(bad);
          } catch (const BarcodeError& error) {
            EXPECT_NE(std::string(error.what()).find("EAN-13 takes 12 digits"), std::string::npos);
            throw;
          }
        },
        BarcodeError);
  EXPECT_EQ(cache.Encoded(), 3u);

  for (std::size_t index = 0; index <= BarcodeCache::kMostSymbols; ++index)
    cache.Encode(Request(BarcodeSymbology::Code128, std::to_string(index)));
  EXPECT_EQ(AllText(*cache.Encode(Request(BarcodeSymbology::Code128, "7"))), "7");
  EXPECT_EQ(cache.Encode(qr)->side, high->side);
}

}  // namespace
}  // namespace kavrelin::render
