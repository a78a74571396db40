// The preview model that the Win32 and terminal previews both draw: paging,
// zoom steps and search across pages and lines, Turkish case rules, next and
// previous match.
#include "platform/ui/preview_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavrelin::ui {
namespace {

// Makes one run per line, so a match's run_index is the line's place in the list. The lines start
// 6 mm apart, counted in micrometres.
render::Page PageOf(const std::vector<std::string>& lines) {
  render::Page page;
  int top = 20000;
  for (const std::string& line : lines) {
    render::TextRun run;
    run.left_um = 20000;
    run.top_um = top;
    run.width_um = 150000;
    run.height_um = 5000;
    run.baseline_um = 4000;
    run.text = line;
    page.texts.push_back(run);
    top += 6000;
  }
  return page;
}

// The searches depend on these texts. Counting pages and runs from 0, "istanbul" occurs four
// times: page 0 run 0, page 1 run 1 twice, and page 1 run 2. The last page has none, so a search
// from there must wrap.
render::Document Sample() {
  render::Document document;
  document.title = "Arama";
  document.pages.push_back(PageOf({"İSTANBUL Şubesi", "ısı ISI", "Işık"}));
  document.pages.push_back(PageOf({"Ankara", "istanbul ve İstanbul", "İzmir istanbul"}));
  document.pages.push_back(PageOf({"Son sayfa"}));
  return document;
}

// A Page step only changes the page on display; its match members are not checked.
struct Step {
  enum Action { Next, Previous, Page } action;
  int page = 0;  // for Page: the page to show first
  // Expected match: page, run, byte offset; page -1 for none.
  int match_page, match_run;
  // Counted in UTF-8 bytes. In "İzmir istanbul" the match is at 7, since İ takes two bytes, "zmir"
  // four and the blank one; in "ısı ISI" the second match is at 6, as each ı takes two.
  std::size_t match_offset;
};

struct SearchCase {
  const char* name;
  const char* text;
  std::vector<Step> steps;
};

TEST(PreviewModelTest, SearchesAcrossPagesAndLinesTheTurkishWay) {
  // In the second row, Previous on page 0 with no match yet goes back past the start of the
  // document to the last match, on page 1. Next then returns to it after one more step back.
  const std::vector<SearchCase> cases = {
      {"next walks every match, lines and pages, then wraps",
       "istanbul",
       {{Step::Next, 0, 0, 0, 0},
        {Step::Next, 0, 1, 1, 0},
        {Step::Next, 0, 1, 1, 12},
        {Step::Next, 0, 1, 2, 7},
        {Step::Next, 0, 0, 0, 0}}},
      {"previous walks back and wraps to the last",
       "İSTANBUL",
       {{Step::Previous, 0, 1, 2, 7}, {Step::Previous, 0, 1, 1, 12}, {Step::Next, 0, 1, 2, 7}}},
      {"search starts at the page on display",
       "istanbul",
       {{Step::Page, 2, -1, 0, 0}, {Step::Next, 0, 0, 0, 0}}},
      {"dotless ı and I match each other, not i",
       "ISI",
       {{Step::Next, 0, 0, 1, 0}, {Step::Next, 0, 0, 1, 6}}},
      {"I is the capital of ı", "ışık", {{Step::Next, 0, 0, 2, 0}}},
      {"no match anywhere", "Bursa", {{Step::Next, 0, -1, 0, 0}, {Step::Previous, 0, -1, 0, 0}}},
      {"the default text matches nothing", "<FindText>", {{Step::Next, 0, -1, 0, 0}}},
  };
  const render::Document document = Sample();
  for (const SearchCase& search : cases) {
    // A new model for each row, so no match or page is carried over from the row before.
    PreviewModel model(document, PreviewOptions{});
    model.SetSearchText(search.text);
    for (std::size_t index = 0; index < search.steps.size(); ++index) {
      const Step& step = search.steps[index];
      const std::string where = std::string(search.name) + ", step " + std::to_string(index + 1);
      if (step.action == Step::Page) {
        model.ShowPage(step.page);
        continue;
      }
      const bool found = step.action == Step::Next ? model.FindNext() : model.FindPrevious();
      // A match_page of -1 expects no match. The assertion ends the test on a difference, so
      // Match() is dereferenced below only when a match was expected and found.
      ASSERT_EQ(found, step.match_page >= 0) << where;
      if (!found) {
        EXPECT_FALSE(model.Match().has_value()) << where;
        continue;
      }
      const render::TextMatch& match = *model.Match();
      EXPECT_EQ(match.page_index, static_cast<std::size_t>(step.match_page)) << where;
      EXPECT_EQ(match.run_index, static_cast<std::size_t>(step.match_run)) << where;
      EXPECT_EQ(match.byte_offset, step.match_offset) << where;
      // Finding a match also turns to its page, which is why MatchOnPage cannot be null right
      // after it.
      EXPECT_EQ(model.PageIndex(), step.match_page) << where << ": the match's page is shown";
      EXPECT_NE(model.MatchOnPage(), nullptr) << where;
    }
  }
}

TEST(PreviewModelTest, ANewSearchTextStartsAgainFromThePageOnDisplay) {
  const render::Document document = Sample();
  PreviewModel model(document, PreviewOptions{});
  model.SetSearchText("istanbul");
  ASSERT_TRUE(model.FindNext());
  ASSERT_TRUE(model.FindNext());
  EXPECT_EQ(model.PageIndex(), 1);
  // The label counts from 1 over the whole document: the first find was on page 0, this one is the
  // first of two on page 1, run 1.
  EXPECT_EQ(model.MatchLabel(), "Match 2 of 4");
  // The new text drops the old match and its count. The search goes on from page 1, where "İzmir"
  // occurs once, in run 2.
  model.SetSearchText("İzmir");
  ASSERT_TRUE(model.FindNext());
  EXPECT_EQ(model.Match()->run_index, 2u);
  EXPECT_EQ(model.MatchLabel(), "Match 1 of 1");
  // Found inside "Şubesi", so a match need not be a whole word. It stands only on page 0, behind
  // the page on display.
  model.SetSearchText("Şube");
  ASSERT_TRUE(model.FindNext()) << "wraps to the first page";
  EXPECT_EQ(model.PageIndex(), 0);
  // Paging leaves the match in place but moves the display away from it, so there is nothing to
  // highlight on this page.
  model.NextPage();
  EXPECT_EQ(model.MatchOnPage(), nullptr) << "the match is on another page";
}

TEST(PreviewModelTest, PagingZoomAndLabels) {
  const render::Document document = Sample();
  PreviewOptions options;
  EXPECT_EQ(PreviewModel(document, options).SearchText(), "<FindText>");
  PreviewModel model(document, options);
  // Labels count pages from 1, PageIndex from 0.
  EXPECT_EQ(model.PageLabel(), "Page 1 of 3");
  EXPECT_EQ(model.PageText(), "İSTANBUL Şubesi\nısı ISI\nIşık\n");
  model.PriorPage();
  EXPECT_EQ(model.PageIndex(), 0) << "stays on the first page";
  model.LastPage();
  // Already on the last page, so this must change nothing.
  model.NextPage();
  EXPECT_EQ(model.PageLabel(), "Page 3 of 3");
  model.ShowPage(1);
  EXPECT_EQ(model.PageIndex(), 1);
  EXPECT_EQ(model.ZoomLabel(), "100%");
  model.ZoomIn();
  EXPECT_EQ(model.ZoomLabel(), "125%");
  // Twenty steps are more than the zoom range has, so both loops run into its ends, 25 and 400,
  // and must stay there.
  for (int step = 0; step < 20; ++step) model.ZoomOut();
  EXPECT_EQ(model.ZoomPercent(), 25);
  for (int step = 0; step < 20; ++step) model.ZoomIn();
  EXPECT_EQ(model.ZoomPercent(), 400);
  // 90 is not a zoom step; it lies between 75 and 100, and the lower one is taken.
  options.zoom_percent = 90;
  EXPECT_EQ(PreviewModel(document, options).ZoomPercent(), 75) << "the step at or below";

  // Without pages the index still reads 0 although there is no page 0, so callers must check
  // CurrentPage for null.
  const render::Document empty;
  PreviewModel nothing(empty, PreviewOptions{});
  EXPECT_EQ(nothing.PageLabel(), "No pages");
  EXPECT_EQ(nothing.CurrentPage(), nullptr);
  EXPECT_EQ(nothing.PageText(), "");
  nothing.NextPage();
  EXPECT_EQ(nothing.PageIndex(), 0);
  nothing.SetSearchText("x");
  // With no page to look at, the search has to end and report nothing found.
  EXPECT_FALSE(nothing.FindNext());
}

}  // namespace
}  // namespace kavrelin::ui
