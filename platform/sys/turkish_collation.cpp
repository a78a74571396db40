/*
 * Turns each text into one triple of weights per code point and compares the two sequences level
 * by level: letters, then accents, then capitals, with the raw bytes last. A level is consulted
 * only when the ones before it tie over the whole text, so a letter at the end of a word outweighs
 * an accent at its start. Case is folded before the tables are searched, which is why they hold
 * small letters only.
 */
#include "platform/sys/turkish_collation.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/turkish_case.h"
#include "platform/sys/utf8.h"

namespace kavrelin::sys {
namespace {

// A letter's position here is its rank, so inserting one moves all that follow it.
constexpr std::u32string_view kLetters = U"abcçdefgğhıijklmnoöpqrsştuüvwxyz";

// Primary weights, by class: symbols, digits, letters, the rest.
constexpr std::uint32_t kSymbolBase = 1;
// The bases keep the classes apart: symbols end at 1 + 0xFF = 0x100, digits at 0x209, the 32
// letters at 0x31F.
constexpr std::uint32_t kDigitBase = 0x200;
constexpr std::uint32_t kLetterBase = 0x300;
constexpr std::uint32_t kOtherBase = 0x400;
constexpr char32_t kLastLatin1 = 0xFF;

// An accented letter and its base; the accent is the secondary weight, in
// the order of the marks in the Unicode collation table: acute, grave,
// circumflex, ring, diaeresis, tilde.
struct Accented {
  char32_t letter;
  char32_t base;
  std::uint8_t accent;
};
constexpr std::uint8_t kAcute = 1, kGrave = 2, kCircumflex = 3, kRing = 4, kDiaeresis = 5,
                       kTilde = 6;
constexpr Accented kAccented[] = {
    {U'á', U'a', kAcute},      {U'à', U'a', kGrave},      {U'â', U'a', kCircumflex},
    {U'å', U'a', kRing},       {U'ä', U'a', kDiaeresis},  {U'ã', U'a', kTilde},
    {U'é', U'e', kAcute},      {U'è', U'e', kGrave},      {U'ê', U'e', kCircumflex},
    {U'ë', U'e', kDiaeresis},  {U'í', U'i', kAcute},      {U'ì', U'i', kGrave},
    {U'î', U'i', kCircumflex}, {U'ï', U'i', kDiaeresis},  {U'ó', U'o', kAcute},
    {U'ò', U'o', kGrave},      {U'ô', U'o', kCircumflex}, {U'õ', U'o', kTilde},
    {U'ú', U'u', kAcute},      {U'ù', U'u', kGrave},      {U'û', U'u', kCircumflex},
    {U'ñ', U'n', kTilde},      {U'ý', U'y', kAcute},      {U'ÿ', U'y', kDiaeresis},
};

struct Weights {
  std::uint32_t primary = 0;
  std::uint8_t secondary = 0;  // the accent
  std::uint8_t tertiary = 0;   // 1 for a capital
};

// For Â: folding gives â and tertiary 1, the accent table gives base a and secondary 3, and a is
// at place 0, so the primary is 0x300.
Weights WeightsOf(char32_t code_point) {
  Weights weights;
  char32_t letter = TurkishLowerCase(code_point);
  weights.tertiary = letter != code_point ? 1 : 0;
  for (const Accented& accented : kAccented) {
    if (accented.letter == letter) {
      letter = accented.base;
      weights.secondary = accented.accent;
      break;
    }
  }
  const std::size_t place = kLetters.find(letter);
  if (place != std::u32string_view::npos) {
    weights.primary = kLetterBase + static_cast<std::uint32_t>(place);
  } else if (letter >= U'0' && letter <= U'9') {
    weights.primary = kDigitBase + static_cast<std::uint32_t>(letter - U'0');
  } else if (letter <= kLastLatin1 && !(letter >= U'À' && letter != U'×' && letter != U'÷')) {
    weights.primary = kSymbolBase + static_cast<std::uint32_t>(letter);
  } else {
    // Latin-1 letters found in neither table come here too: ß gets 0x400 + 0xDF = 0x4DF, after z.
    weights.primary = kOtherBase + static_cast<std::uint32_t>(letter);
  }
  return weights;
}

std::vector<Weights> WeightsOf(std::string_view text) {
  std::vector<Weights> weights;
  weights.reserve(text.size());
  std::size_t offset = 0;
  while (offset < text.size()) weights.push_back(WeightsOf(NextCodePoint(text, offset)));
  return weights;
}

// The first difference decides, else the shorter text goes first. Lengths can differ only at the
// primary level, since that level then never ties.
template <typename Member>
int CompareLevel(const std::vector<Weights>& left, const std::vector<Weights>& right,
                 Member member) {
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t index = 0; index < common; ++index) {
    const auto a = left[index].*member;
    const auto b = right[index].*member;
    if (a != b) return a < b ? -1 : 1;
  }
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  return 0;
}

}  // namespace

int CompareTurkish(std::string_view left, std::string_view right) {
  const std::vector<Weights> a = WeightsOf(left);
  const std::vector<Weights> b = WeightsOf(right);
  // Thus kar, kâr, kasa: the first two tie on letters and the accent parts them (0 before 3),
  // while r before s already puts both ahead of kasa.
  if (int order = CompareLevel(a, b, &Weights::primary)) return order;
  if (int order = CompareLevel(a, b, &Weights::secondary)) return order;
  if (int order = CompareLevel(a, b, &Weights::tertiary)) return order;
  // Different malformed bytes all decode to U+FFFD and tie on the three levels; comparing the
  // bytes still tells them apart.
  return left.compare(right);
}

}  // namespace kavrelin::sys
