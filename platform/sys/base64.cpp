/*
 * Turns bytes into base64 text and back through one 64-letter alphabet. Encoding packs three bytes
 * into 24 bits and reads them out as four 6-bit indexes; decoding looks letters up in an inverse
 * table built at compile time and reverses the packing. The decoder gives no partial result: one
 * wrong letter or leftover bit makes it return none.
 */
#include "platform/sys/base64.h"

#include <array>
#include <cstdint>

namespace kavrelin::sys {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> MakeValues() {
  std::array<int, 256> values{};
  for (int& value : values) value = kNotInAlphabet;
  // Stops at 64 so that the array's closing zero byte stays outside the alphabet.
  for (int index = 0; index < 64; ++index)
    values[static_cast<unsigned char>(kAlphabet[index])] = index;
  return values;
}

constexpr std::array<int, 256> kValues = MakeValues();

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t index = 0;
  for (; index + 2 < bytes.size(); index += 3) {
    const std::uint32_t group =
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index])) << 16U |
        static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index + 1])) << 8U |
        static_cast<unsigned char>(bytes[index + 2]);
    for (const unsigned shift : {18U, 12U, 6U, 0U}) text += kAlphabet[(group >> shift) & 0x3FU];
  }
  const std::size_t left = bytes.size() - index;
  if (left > 0) {
    // The missing bytes count as zero bits: a lone "M" (0x4D) gives the indexes 19 and 16, hence
    // "TQ==".
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index]))
                          << 16U;
    if (left == 2)
      group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index + 1])) << 8U;
    text += kAlphabet[(group >> 18U) & 0x3FU];
    text += kAlphabet[(group >> 12U) & 0x3FU];
    text += left == 2 ? kAlphabet[(group >> 6U) & 0x3FU] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  // For "AB=C" this counts one, the data is then "AB=", and the loop below rejects its '='.
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  const std::size_t data_size = text.size() - padding;
  for (std::size_t index = 0; index < data_size; ++index) {
    const int value = kValues[static_cast<unsigned char>(text[index])];
    if (value == kNotInAlphabet) return std::nullopt;
    group = group << 6U | static_cast<std::uint32_t>(value);
    if (index % 4 == 3) {
      bytes += static_cast<char>((group >> 16U) & 0xFFU);
      bytes += static_cast<char>((group >> 8U) & 0xFFU);
      bytes += static_cast<char>(group & 0xFFU);
      group = 0;
    }
  }
  if (padding == 2) {
    // Two letters carry 12 bits for one byte, so the low four must be zero: "TQ==" gives 0x4D0 and
    // the byte 0x4D, while "TR==" is refused.
    if ((group & 0xFU) != 0) return std::nullopt;
    bytes += static_cast<char>((group >> 4U) & 0xFFU);
  } else if (padding == 1) {
    // Three letters carry 18 bits for two bytes, which leaves two bits to check.
    if ((group & 0x3U) != 0) return std::nullopt;
    bytes += static_cast<char>((group >> 10U) & 0xFFU);
    bytes += static_cast<char>((group >> 2U) & 0xFFU);
  }
  return bytes;
}

}  // namespace kavrelin::sys
