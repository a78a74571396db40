/*
 * Keeps the state of a print preview and the rules for changing it, with no drawing. Paging and
 * zooming are clamped here, so callers may ask for a step past either end. A search lists the
 * document's matches afresh, picks the one next to the current position, and then moves the page
 * through ShowPage, so page and match agree after a successful search.
 */
#include "platform/ui/preview_model.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace kavrelin::ui {
namespace {

// Must stay in ascending order: the constructor and StepZoom both rely on it.
constexpr std::array<int, 9> kZoomSteps{25, 50, 75, 100, 125, 150, 200, 300, 400};

// Tuples compare from left to right, which orders matches by page, then run, then place within the
// run.
auto Key(const render::TextMatch& match) {
  return std::make_tuple(match.page_index, match.run_index, match.byte_offset);
}

}  // namespace

PreviewModel::PreviewModel(const render::Document& document, const PreviewOptions& options)
    : document_(document), options_(options), search_text_(options.default_search_text) {
  // Takes the largest step not above the wanted zoom: 110 gives 100. Anything below 25 gives 25.
  zoom_percent_ = kZoomSteps.front();
  for (int step : kZoomSteps) {
    if (step <= options.zoom_percent) zoom_percent_ = step;
  }
}

void PreviewModel::ShowPage(int index) {
  // The empty document is handled apart because std::clamp must not be given an upper bound of -1
  // with a lower one of 0.
  page_index_ = PageCount() == 0 ? 0 : std::clamp(index, 0, PageCount() - 1);
}

std::string PreviewModel::PageLabel() const {
  if (PageCount() == 0) return "No pages";
  return "Page " + std::to_string(page_index_ + 1) + " of " + std::to_string(PageCount());
}

const render::Page* PreviewModel::CurrentPage() const {
  if (PageCount() == 0) return nullptr;
  return &document_.pages[static_cast<std::size_t>(page_index_)];
}

std::string PreviewModel::PageText() const {
  const render::Page* page = CurrentPage();
  return page == nullptr ? std::string() : page->PlainText();
}

void PreviewModel::StepZoom(int direction) {
  // The zoom is one of the steps from the constructor on, so the search finds it. Past either end
  // the zoom stays as it is.
  const auto step = std::find(kZoomSteps.begin(), kZoomSteps.end(), zoom_percent_);
  const std::ptrdiff_t position =
      std::clamp<std::ptrdiff_t>((step - kZoomSteps.begin()) + direction, 0,
                                 static_cast<std::ptrdiff_t>(kZoomSteps.size()) - 1);
  zoom_percent_ = kZoomSteps[static_cast<std::size_t>(position)];
}

std::string PreviewModel::ZoomLabel() const { return std::to_string(zoom_percent_) + "%"; }

void PreviewModel::SetSearchText(std::string text) { search_text_ = std::move(text); }

bool PreviewModel::FindNext() { return Find(+1); }
bool PreviewModel::FindPrevious() { return Find(-1); }

bool PreviewModel::Find(int direction) {
  const std::vector<render::TextMatch> matches = render::FindText(document_, search_text_);
  // A match counts as current only for the text it was found with. After a change of text the
  // search starts from the page on display.
  const bool continuing = match_.has_value() && matched_text_ == search_text_;
  render::TextMatch from;
  from.page_index = static_cast<std::size_t>(page_index_);
  if (continuing) from = *match_;
  match_.reset();
  if (matches.empty()) return false;
  std::optional<render::TextMatch> found;
  if (direction > 0) {
    for (const render::TextMatch& match : matches) {
      // A continued search must pass the current match, while a fresh one accepts a match right at
      // its starting point.
      const bool after = continuing ? Key(match) > Key(from) : Key(match) >= Key(from);
      if (after) {
        found = match;
        break;
      }
    }
    if (!found) found = matches.front();
  } else {
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
      // A fresh backward search starts at the top of the page on display, so from page 3 it first
      // meets the last match before that page.
      if (Key(*match) < Key(from)) {
        found = *match;
        break;
      }
    }
    if (!found) found = matches.back();
  }
  match_ = found;
  matched_text_ = search_text_;
  match_count_ = matches.size();
  // The match's place in document order, counted from 1 for the label.
  match_number_ = 1 + static_cast<std::size_t>(std::find_if(matches.begin(), matches.end(),
                                                            [&](const render::TextMatch& match) {
                                                              return Key(match) == Key(*found);
                                                            }) -
                                               matches.begin());
  ShowPage(static_cast<int>(found->page_index));
  return true;
}

std::string PreviewModel::MatchLabel() const {
  if (!match_) return "";
  return "Match " + std::to_string(match_number_) + " of " + std::to_string(match_count_);
}

const render::TextMatch* PreviewModel::MatchOnPage() const {
  if (!match_ || static_cast<int>(match_->page_index) != page_index_) return nullptr;
  return &*match_;
}

}  // namespace kavrelin::ui
