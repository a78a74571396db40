#include "platform/sys/turkish_collation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavrelin::sys {
namespace {

// Each list is in Turkish alphabetical order, written out by hand: every
// text sorts after the one before it and before the one after it.
TEST(TurkishCollationTest, EachLetterSortsBetweenItsNeighboursInBothCases) {
  const std::vector<std::vector<std::string>> orders = {
      {"c", "ç", "d"},
      {"C", "Ç", "D"},
      {"cz", "Ça", "da"},
      {"Bursa", "Çankaya", "Dikmen", "Yenimahalle"},
      {"g", "ğ", "h"},
      {"agac", "ağaç", "ahşap"},
      {"Gebze", "Ğ", "Hatay"},
      {"h", "ı", "I", "i", "İ", "j"},
      {"Hatay", "Iğdır", "Irmak", "İstanbul", "İzmir", "Trabzon"},
      {"ılık", "Ilık", "ilik", "İlik"},
      {"o", "ö", "p"},
      {"Ordu", "Ödemiş", "Polatlı"},
      {"s", "ş", "t"},
      {"Sivas", "Şanlıurfa", "Şişli", "Tokat"},
      {"u", "ü", "v"},
      {"Uşak", "Ünye", "Van"},
      {"p", "q", "r", "v", "w", "x", "y", "z"},
      // Small letters before capitals, then longer words.
      {"ankara", "Ankara", "ANKARA", "ankaraa"},
      // Accents count only between words that are equal without them.
      {"hala", "hâlâ", "halat", "Kazan", "Kâzım", "Kazma"},
      // Blanks and punctuation before digits before letters.
      {"Ankara Caddesi", "Ankara-Polatlı", "Ankara1", "AnkaraA"},
      // Beyond the table: after z, by code point.
      {"zeytin", "æble", "Ωmega"},
  };
  for (const std::vector<std::string>& order : orders) {
    for (std::size_t index = 1; index < order.size(); ++index) {
      EXPECT_LT(CompareTurkish(order[index - 1], order[index]), 0)
          << order[index - 1] << " < " << order[index];
      EXPECT_GT(CompareTurkish(order[index], order[index - 1]), 0)
          << order[index] << " > " << order[index - 1];
    }
  }
  EXPECT_EQ(CompareTurkish("İzmir", "İzmir"), 0);
  EXPECT_EQ(CompareTurkish("", ""), 0);
  EXPECT_LT(CompareTurkish("", "a"), 0);
}

}  // namespace
}  // namespace kavrelin::sys
