// Text search for previews: finds a text in the runs of a laid-out document,
// case ignored the Turkish way. Upper-case I is the capital of dotless ı and
// İ the capital of i, so "istanbul" finds "İSTANBUL" and "ısı" finds "ISI",
// but i and I do not match each other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/page.h"

namespace kavrelin::render {

struct TextMatch {
  std::size_t page_index = 0;
  std::size_t run_index = 0;    // into Page::texts
  std::size_t byte_offset = 0;  // of the match in the run's text
  std::size_t byte_length = 0;
};

// Lower-case form of text for matching, Turkish rules.
std::string FoldTurkishCase(std::string_view text);

// Every match of query, in page order, then in the order of the page's runs.
// An empty query matches nothing. A match never spans two runs.
std::vector<TextMatch> FindText(const Document& document, std::string_view query);

// The first match at or after (page_index, run_index, byte_offset), wrapping
// around to the start; false when there is none.
bool FindNext(const Document& document, std::string_view query, const TextMatch& from,
              TextMatch& found);

}  // namespace kavrelin::render
