/*
 * Checks that text search over a document folds case by Turkish rules and reports hits as byte
 * ranges of the run's own UTF-8 text. The documents are built by hand with one run to a page, and
 * hits from FindText then serve as starting positions for FindNext.
 */
#include "platform/render/text_search.h"

#include <gtest/gtest.h>

namespace kavrelin::render {
namespace {

Document OneRunPerPage(std::initializer_list<const char*> texts) {
  Document document;
  for (const char* text : texts) {
    Page page;
    page.texts.push_back(TextRun{});
    page.texts.back().text = text;
    document.pages.push_back(page);
  }
  return document;
}

TEST(TextSearchTest, MatchesTheTurkishWay) {
  const Document document =
      OneRunPerPage({"İSTANBUL TİCARET", "ISPARTA ışık", "istanbul", "Çağ ŞİRKETİ"});
  const struct {
    const char* query;
    std::size_t matches;
  } cases[] = {
      {"istanbul", 2},                  // İSTANBUL and istanbul
      {"İSTANBUL", 2}, {"ısparta", 1},  // I is the capital of ı
      {"isparta", 0},                   // ... not of i
      {"IŞIK", 1},     {"çağ şirketi", 1}, {"", 0},
  };
  for (const auto& item : cases)
    EXPECT_EQ(FindText(document, item.query).size(), item.matches) << item.query;
}

TEST(TextSearchTest, MatchesMapBackToTheRunsBytes) {
  const Document document = OneRunPerPage({"Sayın İlhan Işık, İlhan"});
  const std::vector<TextMatch> matches = FindText(document, "ilhan");
  ASSERT_EQ(matches.size(), 2u);
  const std::string& text = document.pages[0].texts[0].text;
  // İ takes two bytes in UTF-8 and i takes one, so this hit is 6 bytes long though the query has
  // 5. A length taken from the query would cut off the n.
  EXPECT_EQ(text.substr(matches[0].byte_offset, matches[0].byte_length), "İlhan");
  EXPECT_EQ(text.substr(matches[1].byte_offset), "İlhan");

  TextMatch found;
  // Starting one byte past a hit keeps the search from returning it again, even though that byte
  // lies inside the two-byte İ.
  ASSERT_TRUE(FindNext(document, "ilhan", {0, 0, matches[0].byte_offset + 1, 0}, found));
  EXPECT_EQ(found.byte_offset, matches[1].byte_offset);
  ASSERT_TRUE(FindNext(document, "ilhan", {0, 0, matches[1].byte_offset + 1, 0}, found));
  EXPECT_EQ(found.byte_offset, matches[0].byte_offset);  // wraps around
  EXPECT_FALSE(FindNext(document, "yok", {}, found));
}

}  // namespace
}  // namespace kavrelin::render
