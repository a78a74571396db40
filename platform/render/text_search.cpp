/*
 * Finds a query in a document's text runs, ignoring case by Turkish rules. Query and runs go
 * through the same folding, the folded bytes are compared, and each hit is mapped back to byte
 * offsets in the original run. FindNext repeats the full search and relies on its ordered result.
 */
#include "platform/render/text_search.h"

#include <tuple>

#include "platform/sys/turkish_case.h"
#include "platform/sys/utf8.h"

namespace kavrelin::render {
namespace {

// The folded text, with the byte offset in the original of every folded byte
// (plus one entry for the end), so matches map back to the run's text.
struct FoldedText {
  std::string text;
  std::vector<std::size_t> source_offset;
};

FoldedText Fold(std::string_view text) {
  FoldedText folded;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t start = offset;
    const std::size_t before = folded.text.size();
    sys::AppendUtf8(folded.text, sys::TurkishLowerCase(sys::NextCodePoint(text, offset)));
    // One entry per folded byte, because folding can change a character's length: İ takes two
    // bytes and its i one, so "İS" gives offsets 0 and 2, then the end entry 3.
    folded.source_offset.insert(folded.source_offset.end(), folded.text.size() - before, start);
  }
  folded.source_offset.push_back(text.size());
  return folded;
}

}  // namespace

std::string FoldTurkishCase(std::string_view text) { return Fold(text).text; }

std::vector<TextMatch> FindText(const Document& document, std::string_view query) {
  std::vector<TextMatch> matches;
  const std::string needle = FoldTurkishCase(query);
  if (needle.empty()) return matches;
  for (std::size_t page_index = 0; page_index < document.pages.size(); ++page_index) {
    const Page& page = document.pages[page_index];
    for (std::size_t run_index = 0; run_index < page.texts.size(); ++run_index) {
      const FoldedText folded = Fold(page.texts[run_index].text);
      std::size_t position = folded.text.find(needle);
      while (position != std::string::npos) {
        const std::size_t begin = folded.source_offset[position];
        // The end entry keeps this index valid when a match reaches the end of the run.
        const std::size_t end = folded.source_offset[position + needle.size()];
        matches.push_back({page_index, run_index, begin, end - begin});
        // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2.
        position = folded.text.find(needle, position + needle.size());
      }
    }
  }
  return matches;
}

bool FindNext(const Document& document, std::string_view query, const TextMatch& from,
              TextMatch& found) {
  const std::vector<TextMatch> matches = FindText(document, query);
  if (matches.empty()) return false;
  const auto key = [](const TextMatch& match) {
    return std::make_tuple(match.page_index, match.run_index, match.byte_offset);
  };
  for (const TextMatch& match : matches) {
    // An equal key counts, so passing a match back as from returns the same match again.
    if (key(match) >= key(from)) {
      found = match;
      return true;
    }
  }
  found = matches.front();
  return true;
}

}  // namespace kavrelin::render
