/*
 * Turns a value into a list of bars and text pieces with zint, and keeps the results for repeated
 * requests. A request is checked first, then encoded, then laid out as zint's vector output, whose
 * rectangles and strings are copied into plain vectors. For a QR code the module grid is then
 * derived from those bars and zint's encoded rows. Refusals leave as BarcodeError, and the cache
 * stores them beside the symbols, so an equal request gets the same answer without zint running
 * again.
 */
#include "platform/render/barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/render/owner.h"

namespace kavrelin::render {
namespace {

using SymbolOwner = Owner<zint_symbol, ZBarcode_Delete>;

// Keeps the length well inside the int that zint takes; the refusal message spells this number
// out, so change both together.
constexpr std::size_t kMaxValueBytes = 4096;
constexpr int kEanDigitsWithoutCheck = 12;
constexpr int kEanDigits = 13;

int ZintSymbology(BarcodeSymbology symbology) {
  switch (symbology) {
    case BarcodeSymbology::Code128:
      return BARCODE_CODE128;
    case BarcodeSymbology::Ean13:
      return BARCODE_EANX;
    case BarcodeSymbology::Qr:
      return BARCODE_QRCODE;
  }
  // Reached only by a value outside the enumerators.
  return BARCODE_CODE128;
}

// zint's EAN symbology also makes EAN-8, EAN-5 and add-ons from shorter
// or longer input; an EAN-13 is 12 digits, or 13 with a check digit zint
// verifies.
void CheckEan13(const std::string& value) {
  // An empty value counts as digits here, and the length test refuses it.
  const bool digits = value.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || (value.size() != kEanDigitsWithoutCheck && value.size() != kEanDigits))
    throw BarcodeError("EAN-13 takes 12 digits, or 13 with the check digit");
}

// zint's message without its "Error 123: " prefix.
std::string Reason(const char* message) {
  const char* colon = std::strstr(message, ": ");
  return colon != nullptr && std::strncmp(message, "Error", 5) == 0 ? colon + 2 : message;
}

// The encoded rows (one bit a module) inside the light margin the vector
// output was given: the finder pattern's corner is the code's first dark
// module, so the leftmost bar starts after the margin.
void AddModules(const zint_symbol& symbol, BarcodeSymbol& result) {
  // On return here side stays 0 and dark stays empty.
  if (symbol.rows != symbol.width || symbol.width <= 0 || result.bars.empty()) return;
  double margin_units = result.width;
  for (const BarcodeBar& bar : result.bars) margin_units = std::min(margin_units, bar.left);
  // Takes the left and right margins as equal. With width 58, margin 8 and 21 modules, a module is
  // (58 - 16) / 21 = 2 units, the margin 4 modules and the side 21 + 2 * 4 = 29.
  const double module_units = (result.width - 2 * margin_units) / symbol.width;
  if (module_units <= 0) return;
  const long quiet = std::lround(margin_units / module_units);
  const auto modules = static_cast<std::size_t>(symbol.width);
  const auto margin = static_cast<std::size_t>(quiet);
  const std::size_t side = modules + 2 * margin;
  result.side = static_cast<int>(side);
  result.dark.assign(side * side, false);
  for (std::size_t row = 0; row < modules; ++row) {
    for (std::size_t column = 0; column < modules; ++column) {
      // Eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
      const bool dark = ((symbol.encoded_data[row][column / 8] >> (column % 8)) & 1) != 0;
      result.dark[(row + margin) * side + column + margin] = dark;
    }
  }
}

}  // namespace

BarcodeSymbol EncodeBarcode(const BarcodeRequest& request) {
  if (request.value.empty()) throw BarcodeError("the value is empty");
  if (request.value.size() > kMaxValueBytes)
    throw BarcodeError("the value is longer than 4096 bytes");
  if (request.symbology == BarcodeSymbology::Ean13) CheckEan13(request.value);
  SymbolOwner owner(ZBarcode_Create());
  if (!owner) throw BarcodeError("the barcode encoder cannot start");
  zint_symbol* symbol = owner.get();
  symbol->symbology = ZintSymbology(request.symbology);
  symbol->input_mode = UNICODE_MODE;
  symbol->show_hrt = request.show_text ? 1 : 0;
  symbol->scale = 1;
  symbol->output_options |= BARCODE_QUIET_ZONES;  // scanners need the margins
  if (request.symbology == BarcodeSymbology::Qr) {
    // Relies on the order of QrErrorLevel: L gives 1, H gives 4.
    symbol->option_1 = static_cast<int>(request.qr_level) + 1;
  } else {
    symbol->height = static_cast<float>(request.bar_height);
  }
  const int encoded =
      ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(request.value.data()),
                      static_cast<int>(request.value.size()));
  // zint's warnings lie below ZINT_ERROR and still leave a usable symbol, so they pass.
  if (encoded >= ZINT_ERROR) throw BarcodeError(Reason(symbol->errtxt));
  if (ZBarcode_Buffer_Vector(symbol, 0) >= ZINT_ERROR || symbol->vector == nullptr)
    throw BarcodeError(Reason(symbol->errtxt));
  BarcodeSymbol result;
  result.width = symbol->vector->width;
  result.height = symbol->vector->height;
  // The lists belong to the zint symbol, which owner frees on return, hence the copies.
  for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next)
    result.bars.push_back({rect->x, rect->y, rect->width, rect->height});
  for (const zint_vector_string* text = symbol->vector->strings; text; text = text->next) {
    const auto* begin = reinterpret_cast<const char*>(text->text);
    const BarcodeText::Anchor anchor = text->halign == 1   ? BarcodeText::Anchor::Start
                                       : text->halign == 2 ? BarcodeText::Anchor::End
                                                           : BarcodeText::Anchor::Centre;
    result.texts.push_back({text->x, text->y, text->fsize, anchor, std::string(begin)});
  }
  // Must follow the copying of the bars, from which the margin is measured.
  if (request.symbology == BarcodeSymbology::Qr) AddModules(*symbol, result);
  return result;
}

std::shared_ptr<const BarcodeSymbol> BarcodeCache::Encode(const BarcodeRequest& request) {
  Key key{request.symbology, request.qr_level, request.show_text, request.bar_height,
          request.value};
  auto found = entries_.find(key);
  if (found == entries_.end()) {
    // Symbols already handed out survive this through their shared pointers.
    if (entries_.size() >= kMostSymbols) entries_.clear();
    Entry entry;
    // Counted before the attempt, so refused requests count too.
    ++encoded_;
    try {
      entry.symbol = std::make_shared<const BarcodeSymbol>(EncodeBarcode(request));
    } catch (const BarcodeError& error) {
      entry.reason = error.what();
    }
    found = entries_.emplace(std::move(key), std::move(entry)).first;
  }
  // New and remembered refusals both throw from here.
  if (!found->second.symbol) throw BarcodeError(found->second.reason);
  return found->second.symbol;
}

}  // namespace kavrelin::render
