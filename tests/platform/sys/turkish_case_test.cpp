#include "platform/sys/turkish_case.h"

#include <gtest/gtest.h>

namespace kavrelin::sys {
namespace {

TEST(TurkishCase, EachCapitalFoldsToItsOwnSmallLetter) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'I', U'ı'}, {U'İ', U'i'}, {U'ı', U'ı'}, {U'i', U'i'}, {U'Ğ', U'ğ'}, {U'Ş', U'ş'},
      {U'Ç', U'ç'}, {U'Ö', U'ö'}, {U'Ü', U'ü'}, {U'Q', U'q'}, {U'×', U'×'}, {U'ß', U'ß'},
  };
  for (const auto& [capital, small] : cases) {
    EXPECT_EQ(TurkishLowerCase(capital), small) << static_cast<unsigned>(capital);
  }
}

}  // namespace
}  // namespace kavrelin::sys
