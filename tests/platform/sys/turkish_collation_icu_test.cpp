// The Turkish order of our own table against ICU's Turkish rules, on random
// words of the table's characters: both builds sort with the table, and
// ICU is what Turkish users' other programs sort with. One letter differs
// on purpose and is left out: ICU reads Î as I (the capital of ı) with a
// circumflex; the table keeps it the capital of î, as Turkish writes it
// (MİLLÎ is millî in capitals). Blanks and punctuation are by code point in
// the table, so only the blank, which ICU also puts first, is drawn.
#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/sys/turkish_collation.h"

namespace kavrelin::sys {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(TurkishCollationIcuTest, OrdersRandomWordsAsIcusTurkishRules) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> icu_order(
      icu::Collator::createInstance(icu::Locale("tr"), status));
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  const std::vector<std::string> characters = {
      "a", "b", "c", "ç", "d", "e", "f", "g", "ğ", "h", "ı", "i", "j", "k", "l", "m", "n",
      "o", "ö", "p", "q", "r", "s", "ş", "t", "u", "ü", "v", "w", "x", "y", "z", "A", "B",
      "C", "Ç", "D", "E", "F", "G", "Ğ", "H", "I", "İ", "J", "K", "L", "M", "N", "O", "Ö",
      "P", "Q", "R", "S", "Ş", "T", "U", "Ü", "V", "W", "X", "Y", "Z", "á", "à", "â", "å",
      "ä", "ã", "é", "è", "ê", "ë", "í", "ì", "î", "ï", "ó", "ò", "ô", "õ", "ú", "ù", "û",
      "ñ", "ý", "ÿ", "Â", "Ê", "Ô", "Û", "É", "Ñ", "0", "1", "5", "9", " "};
  std::mt19937 random(20270104);
  const auto word = [&](std::string prefix) {
    const auto length = 1 + random() % 5;
    for (unsigned index = 0; index < length; ++index)
      prefix += characters[random() % characters.size()];
    return prefix;
  };
  int differences = 0;
  for (int pair = 0; pair < 50000 && differences < 10; ++pair) {
    const std::string left = word("");
    // Often a word that starts the same, so the later levels decide.
    const std::string right =
        random() % 2 ? word(left.substr(0, random() % (left.size() + 1))) : word("");
    const int ours = Sign(CompareTurkish(left, right));
    const int theirs = icu_order->compare(icu::UnicodeString::fromUTF8(left),
                                          icu::UnicodeString::fromUTF8(right), status);
    // ICU calls different texts equal where only ignorable detail differs;
    // the table still orders them, by code point.
    if (theirs != 0 && ours != theirs) {
      ++differences;
      ADD_FAILURE() << "\"" << left << "\" against \"" << right << "\": table " << ours << ", ICU "
                    << theirs;
    }
  }
}

}  // namespace
}  // namespace kavrelin::sys
