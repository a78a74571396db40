// PreviewModel: what a print preview shows, whatever draws it. The page on
// display, the zoom, the search text and the current match, and the page's
// text; the Win32 window and the terminal screen draw it and turn a
// person's input into its operations, so both page, zoom and search alike.
#pragma once

#include <optional>
#include <string>

#include "platform/render/page.h"
#include "platform/render/text_search.h"
#include "platform/ui/toolkit.h"

namespace kavrelin::ui {

class PreviewModel {
 public:
  // The document must outlive the model.
  PreviewModel(const render::Document& document, const PreviewOptions& options);

  const render::Document& Document() const { return document_; }
  const PreviewOptions& Options() const { return options_; }

  // Paging. The index is kept within the pages; with no page it is 0.
  int PageCount() const { return static_cast<int>(document_.pages.size()); }
  int PageIndex() const { return page_index_; }
  void ShowPage(int index);
  void FirstPage() { ShowPage(0); }
  void PriorPage() { ShowPage(page_index_ - 1); }
  void NextPage() { ShowPage(page_index_ + 1); }
  void LastPage() { ShowPage(PageCount() - 1); }
  // "Page 2 of 5", or "No pages".
  std::string PageLabel() const;
  // The page on display; null when there is none.
  const render::Page* CurrentPage() const;
  // Its plain text (Page::PlainText), "" when there is none.
  std::string PageText() const;

  // Zoom, in the steps 25% to 400%; the options' zoom is taken to the
  // nearest step at or below it.
  int ZoomPercent() const { return zoom_percent_; }
  void ZoomIn() { StepZoom(+1); }
  void ZoomOut() { StepZoom(-1); }
  std::string ZoomLabel() const;  // "100%"

  // Search, case ignored the Turkish way (text_search.h). The text starts
  // as the options' default. FindNext goes from just after the current
  // match, or from the top of the page on display when there is none or
  // the text has changed since; FindPrevious goes the other way. Both wrap
  // around the document and show the match's page; false (and no match)
  // when the text occurs nowhere.
  const std::string& SearchText() const { return search_text_; }
  void SetSearchText(std::string text);
  bool FindNext();
  bool FindPrevious();
  const std::optional<render::TextMatch>& Match() const { return match_; }
  // The match when it is on the page on display.
  const render::TextMatch* MatchOnPage() const;
  // "Match 2 of 5" for the current match, "" when there is none.
  std::string MatchLabel() const;

 private:
  void StepZoom(int direction);
  bool Find(int direction);

  const render::Document& document_;
  PreviewOptions options_;
  int page_index_ = 0;
  int zoom_percent_ = 100;
  std::string search_text_;
  std::string matched_text_;  // the search text the match was found for
  std::optional<render::TextMatch> match_;
  std::size_t match_number_ = 0;  // from 1
  std::size_t match_count_ = 0;
};

}  // namespace kavrelin::ui
