// Barcodes and QR codes: a value encoded by zint (the same library and
// version in both builds) as a symbol of bars or modules and the
// human-readable text, in the symbol's own units (one unit: the narrowest
// bar, a QR module). The layout scales it into its box; every writer then
// draws the bars as filled rectangles, so they stay sharp at any size.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace kavrelin::render {

enum class BarcodeSymbology { Code128, Ean13, Qr };
// A QR code's error correction: about 7, 15, 25 or 30 % of it may be lost.
enum class QrErrorLevel { L, M, Q, H };

struct BarcodeRequest {
  BarcodeSymbology symbology = BarcodeSymbology::Code128;
  QrErrorLevel qr_level = QrErrorLevel::M;
  std::string value;  // UTF-8
  bool show_text = true;
  // The height of the bars in units (linear codes); a QR code is square.
  double bar_height = 50;
};

struct BarcodeBar {
  double left = 0, top = 0, width = 0, height = 0;
};

// A piece of the human-readable text: centred on x, or starting or ending
// there; its baseline at baseline_y, size_units high (the font size zint
// suggests).
struct BarcodeText {
  enum class Anchor { Centre, Start, End };
  double x = 0, baseline_y = 0, size_units = 0;
  Anchor anchor = Anchor::Centre;
  std::string text;
};

struct BarcodeSymbol {
  double width = 0, height = 0;  // the whole symbol, quiet zones and text included
  std::vector<BarcodeBar> bars;
  std::vector<BarcodeText> texts;
  // A QR code's modules, its quiet zone included: side rows of side
  // modules, row by row, true where dark (for writers that draw cells
  // rather than bars). Empty for linear codes.
  int side = 0;
  std::vector<bool> dark;
};

// Why a value cannot be encoded, in zint's words: "Invalid character in
// data (digits only)", "EAN-13 takes 12 or 13 digits", ...
class BarcodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Encodes request.value; throws BarcodeError when the symbology cannot
// take it (an empty value included).
BarcodeSymbol EncodeBarcode(const BarcodeRequest& request);

// The symbols of one report run by what made them (symbology, level, text
// shown, bar height and value): a list that prints a code from a field on
// every row encodes each distinct request once. A refused value is kept
// with its reason. It holds at most kMostSymbols; one more starts it again
// empty, so a list of all-different values costs no more than encoding.
class BarcodeCache {
 public:
  static constexpr std::size_t kMostSymbols = 256;
  // EncodeBarcode(request), or the symbol an equal request made; throws
  // BarcodeError as EncodeBarcode does.
  std::shared_ptr<const BarcodeSymbol> Encode(const BarcodeRequest& request);
  // How many requests were encoded rather than found.
  std::size_t Encoded() const { return encoded_; }

 private:
  using Key = std::tuple<BarcodeSymbology, QrErrorLevel, bool, double, std::string>;
  struct Entry {
    std::shared_ptr<const BarcodeSymbol> symbol;  // null: refused
    std::string reason;
  };
  std::map<Key, Entry> entries_;
  std::size_t encoded_ = 0;
};

}  // namespace kavrelin::render
