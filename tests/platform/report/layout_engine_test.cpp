/*
 * Checks laid-out pages end to end, from a JSON template and rows in memory to the text and
 * positions on each page. A fixture owns two views, wraps each in a pipeline and registers both
 * with one report. A test first sets the rows, then Run loads the template and generates the
 * document, so a second Run in the same test reuses the same views and report. Row and band
 * helpers keep the inputs short, and most expectations compare a page's plain text. Lengths are in
 * micrometres; where a template sets no page, the expected numbers assume a height of 297000 with
 * margins of 6350.
 */
#include "platform/report/layout_engine.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/render/text_metrics.h"
#include "platform/report/report.h"
#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"
#include "platform/report/value_format.h"
#include "tests/platform/report/in_memory_data_view_fake.h"
#include "tests/platform/report/template_text.h"

namespace kavrelin::engine {
namespace {

using testing::BandOf;
using testing::Field;
using testing::InMemoryDataViewFake;
using testing::Label;

// Numbering starts at 1, so Rows(3, "Üye ") gives "Üye 1" to "Üye 3" in the first column. Each row
// has two cells to match the two columns of the members view; the fake reads cells with at(), so a
// shorter row would throw when its missing cell is asked for.
std::vector<std::vector<std::string>> Rows(int count, const std::string& prefix) {
  std::vector<std::vector<std::string>> rows;
  for (int index = 1; index <= count; ++index) rows.push_back({prefix + std::to_string(index), ""});
  return rows;
}

// Members are built in the order declared and destroyed in reverse. The views must therefore stay
// above the pipelines that take their addresses, and the report below both, so that it goes first.
struct LayoutFixture : ::testing::Test {
  // The columns give no kind, so both are Text by FakeColumn's default, even in tests that fill
  // them with numbers. The second pair of braces is the empty row list that a test replaces
  // through SetRows.
  InMemoryDataViewFake members{{{"GRUP"}, {"UNVAN"}}, {}};
  InMemoryDataViewFake phones{{{"TELEFON"}}, {}};
  DBPipeline main{"Pip_Rapor", &members};
  DBPipeline phone_pipeline{"telefonlar", &phones};
  Report report;

  void SetUp() override {
    report.MainPipeline = &main;
    report.AddPipeline(&main);
    report.AddPipeline(&phone_pipeline);
    // A zeroed tm is assigned first because the arrow below needs a value to write into. Years
    // count from 1900 and months from 0, so 126, 0 and 2 mean 2 January 2026, printed as
    // "02.01.2026".
    report.FixedPrintTime = std::tm{};
    report.FixedPrintTime->tm_year = 126;
    report.FixedPrintTime->tm_mon = 0;
    report.FixedPrintTime->tm_mday = 2;
  }

  // The bands are spliced in straight after a comma, so they must be at least one JSON member and
  // must not begin with a comma themselves. Loading again on the same report replaces the
  // template, which lets a test call this several times.
  render::Document Run(const std::string& bands) {
    report.LoadFromBytes(R"({"kavrelin_template": 1, "name": "Deneme", )" + bands + "}");
    return report.Generate();
  }
};

// One row of each kind of band is enough to fix the order: page header, title, then each group's
// header, details and footer, then the summary and the page footer.
TEST_F(LayoutFixture, BandsComeInTheirOrder) {
  // GRUP changes once, between the second and third row. That change must close group A before
  // group B opens.
  members.SetRows({{"A", "Ahmet"}, {"A", "Ayşe"}, {"B", "Bülent"}});
  const render::Document document = Run(
      R"("page_header": )" + BandOf(6000, Label("Başlık")) + R"(, "title": )" +
      BandOf(6000, Label("Rapor adı")) + R"(, "groups": [{"field": "GRUP", "header": )" +
      BandOf(6000, Field("Pip_Rapor", "GRUP")) + R"(, "footer": )" +
      BandOf(6000, Label("Grup sonu") + "," + Field("Pip_Rapor", "GRUP", 90000)) + "}]" +
      R"(, "detail": )" + BandOf(6000, Field("Pip_Rapor", "UNVAN")) + R"(, "summary": )" +
      BandOf(6000, Label("Özet") + "," + Field("Pip_Rapor", "UNVAN", 90000)) +
      R"(, "page_footer": )" +
      BandOf(
          6000,
          R"({"kind": "variable", "variable": "print_date", "width_um": 50000, "height_um": 5000})"));
  ASSERT_EQ(document.pages.size(), 1u);
  // The footer of the first group reads "Grup sonu A" although the row that ended the group holds
  // B, so it shows the group being closed. The summary shows "Bülent", the last row's value,
  // although the fake returns empty text once it is past the end.
  EXPECT_EQ(document.pages[0].PlainText(),
            "Başlık\nRapor adı\nA\nAhmet\nAyşe\nGrup sonu A\nB\nBülent\nGrup sonu B\nÖzet "
            "Bülent\n02.01.2026\n");
  // The page footer sits at the foot of the page, above the bottom margin.
  const render::TextRun& footer = document.pages[0].texts.back();
  // The print date is the last run on the page, at 297000 - 6350 - 6000 = 284650.
  EXPECT_EQ(footer.top_um, 297000 - 6350 - 6000);
}

// At 26 rows a page, 100 rows fill three pages with 78 and leave 22 for a fourth.
TEST_F(LayoutFixture, PageBreaksKeepEveryBandInsideTheBody) {
  members.SetRows(Rows(100, "Üye "));
  const render::Document document =
      Run(R"("page_header": )" + BandOf(10000, Label("Başlık")) + R"(, "detail": )" +
          BandOf(10000, Field("Pip_Rapor", "GRUP")) + R"(, "page_footer": )" +
          BandOf(10000, Label("Alt")));
  // Body: 297000 - 2 * 6350 - 2 * 10000 = 264300, so 26 rows a page.
  ASSERT_EQ(document.pages.size(), 4u);
  // Each row prints one run, and the page header and footer add one each.
  EXPECT_EQ(document.pages[0].texts.size(), 26u + 2u);
  // rfind with position 0 can match only at the start, so a result of 0 means the page begins with
  // this text: the header again, then row 27 with none lost or repeated at the break.
  EXPECT_EQ(document.pages[1].PlainText().rfind("Başlık\nÜye 27\nÜye 28\n", 0), 0u);
  // Every band here is 10000 high, so adding that to a run's top gives the foot of its band. The
  // limit is inclusive because the page footer ends exactly on the bottom margin.
  for (const render::Page& page : document.pages)
    for (const render::TextRun& run : page.texts)
      EXPECT_LE(run.top_um + 10000, 297000 - 6350) << run.text;
}

// Covers a sub-report too long for one page: its rows break like ordinary bands, and its footer
// and the report's summary follow the last of them.
TEST_F(LayoutFixture, ASubReportStretchesItsBandAndBreaksAcrossPages) {
  members.SetRows({{"A", "Çiçek Ltd."}});
  std::vector<std::vector<std::string>> numbers;
  // Numbers run from 1001 to 1060, so the last digits tell which row stands at a page break.
  for (int index = 1; index <= 60; ++index)
    numbers.push_back({std::string("0212 555 ").append(std::to_string(1000 + index))});
  phones.SetRows(numbers);
  // The pipeline is registered as "telefonlar" but named here in capitals, so the lookup has to
  // ignore case.
  const std::string sub_report =
      R"({"kind": "subreport", "pipeline": "TELEFONLAR", "left_um": 10000, "top_um": 6000,
      "header": )" +
      BandOf(6000, Label("Telefonlar")) + R"(, "detail": )" +
      BandOf(6000, Field("telefonlar", "TELEFON")) + R"(, "footer": )" +
      BandOf(6000, Label("Telefon sonu")) + "}";
  const render::Document document =
      Run(R"("detail": )" + BandOf(12000, Field("Pip_Rapor", "UNVAN") + "," + sub_report) +
          R"(, "summary": )" + BandOf(6000, Label("Özet")));
  // The sub-report starts 6 mm into its band; below that the first page has
  // room for its header and 45 rows of 6 mm (284.3 mm of body in all).
  ASSERT_EQ(document.pages.size(), 2u);
  // Rows start 12000 below the top, after the 6000 offset and the 6000 header. That leaves 272300
  // of the 284300 body, which holds 45 rows; row 46, ending in 1046, opens page 2.
  const std::string first = document.pages[0].PlainText();
  const std::string second = document.pages[1].PlainText();
  EXPECT_EQ(first.rfind("Çiçek Ltd.\nTelefonlar\n0212 555 1001\n", 0), 0u) << first;
  EXPECT_EQ(second.rfind("0212 555 1046\n", 0), 0u) << second;
  EXPECT_NE(second.find("0212 555 1060\nTelefon sonu\nÖzet\n"), std::string::npos) << second;
  EXPECT_EQ(document.pages[1].texts[0].left_um, 6350 + 10000);  // the sub-report keeps its offset
}

// Covers both ways a pipeline can meet itself: a sub-report over the main pipeline while the
// detail walks it, and a sub-report inside another over the same phones.
TEST_F(LayoutFixture, ASubReportOverAPipelineBeingReadPrintsNothing) {
  members.SetRows({{"A", "Ahmet"}, {"B", "Bülent"}});
  phones.SetRows({{"0232 111"}, {"0232 222"}});
  // The detail re-reading the main pipeline, and a phone list nested in
  // itself, would each restart their reading for ever.
  const std::string nested =
      R"({"kind": "subreport", "pipeline": "telefonlar", "detail": )" +
      BandOf(5000,
             Field("telefonlar", "TELEFON") +
                 R"(, {"kind": "subreport", "pipeline": "telefonlar", "top_um": 5000, "detail": )" +
                 BandOf(5000, Label("iç")) + "}") +
      "}";
  // This goes into the detail band, where the main pipeline is in the middle of its rows. Were it
  // run, it would also move the position that the detail loop depends on.
  const std::string again =
      R"({"kind": "subreport", "pipeline": "Pip_Rapor", "top_um": 5000, "detail": )" +
      BandOf(5000, Label("tekrar")) + "}";
  const render::Document document =
      Run(R"("detail": )" + BandOf(5000, Field("Pip_Rapor", "UNVAN") + "," + again) +
          R"(, "summary": )" + BandOf(5000, nested));
  // Neither "tekrar" nor "iç" appears. The outer phone list does print, because nothing else is
  // reading the phones when the summary starts, and both pipelines still reach their last row.
  EXPECT_EQ(document.pages.at(0).PlainText(), "Ahmet\nBülent\n0232 111\n0232 222\n");
}

// Uses its own report and phone view, since the fixture's phones have no key column to link on.
// The members pipeline is shared with the fixture's report, which this test does not generate.
TEST_F(LayoutFixture, ALinkedSubReportPrintsTheMastersOwnRows) {
  InMemoryDataViewFake linked_phones{{{"KURUMNO", ValueKind::Number}, {"TELEFON"}}, {}};
  DBPipeline linked{"telefonlar", &linked_phones};
  Report linked_report;
  linked_report.MainPipeline = &main;
  linked_report.AddPipeline(&main);
  linked_report.AddPipeline(&linked);
  // Keys as a number field may print them; an empty master key matches nothing.
  members.SetRows({{"1001", "Ahmet"}, {"1002.0", "Bülent"}, {"1003", "Cemal"}, {"", "Deniz"}});
  // The rows are deliberately out of key order, with the two for 1002 apart, so linking cannot
  // rely on sorted or adjacent detail rows.
  linked_phones.SetRows(
      {{"1002", "0232 222"}, {"1001", "0232 111"}, {"1002", "0232 333"}, {"", "sahipsiz"}});
  // The footer repeats the phone field to show which row it reads once the list has ended.
  const std::string phones_of_member =
      R"({"kind": "subreport", "pipeline": "telefonlar", "top_um": 5000,
          "links": [{"master": "GRUP", "detail": "KURUMNO"}], "header": )" +
      BandOf(5000, Label("Telefonlar")) + R"(, "detail": )" +
      BandOf(5000, Field("telefonlar", "TELEFON")) + R"(, "footer": )" +
      BandOf(5000, Label("ilk") + "," + Field("telefonlar", "TELEFON", 20000)) + "}";
  const std::string unlinked = R"({"kind": "subreport", "pipeline": "telefonlar", "detail": )" +
                               BandOf(5000, Field("telefonlar", "TELEFON")) + "}";
  linked_report.LoadFromBytes(R"({"kavrelin_template": 1, "detail": )" +
                              BandOf(5000, Field("Pip_Rapor", "UNVAN") + "," + phones_of_member) +
                              R"(, "summary": )" + BandOf(5000, unlinked) + "}");
  const render::Document document = linked_report.Generate();
  // "1002.0" finds both rows keyed "1002", so keys are compared as numbers and not as text. Cemal
  // has no match and gets neither header nor footer. Bülent's footer shows 0232 222, the first of
  // his rows, not the last. The unlinked list in the summary then prints all four phones in their
  // stored order, so the earlier links leave no filter behind.
  EXPECT_EQ(document.pages.at(0).PlainText(),
            "Ahmet\nTelefonlar\n0232 111\nilk 0232 111\n"
            "Bülent\nTelefonlar\n0232 222\n0232 333\nilk 0232 222\n"
            "Cemal\nDeniz\n"
            "0232 222\n0232 111\n0232 333\nsahipsiz\n");
}

// Works on the loader alone, without a report or data.
TEST(TemplateLinkTest, LinksAreCheckedAndKeptThroughBothForms) {
  const std::string sub_report =
      R"({"kavrelin_template": 1, "detail": {"height_um": 5000, "components": [
          {"kind": "subreport", "pipeline": "adresler", "master": "Pip_Rapor",
           "links": [{"master": "KURUMNO", "detail": "KURUMNO"}]}]}})";
  const Template loaded = LoadTemplate(sub_report);
  const SubReport& linked = *loaded.detail->components.at(0).sub_report;
  ASSERT_EQ(linked.links.size(), 1u);
  EXPECT_EQ(linked.master_pipeline, "Pip_Rapor");
  // The same loader reads the binary form back, so one round trip checks that the link is both
  // written and read.
  const Template again = LoadTemplate(SaveTemplateBinary(loaded));
  EXPECT_EQ(again.detail->components.at(0).sub_report->links.at(0).detail_field, "KURUMNO");
  // Each case pairs a fragment spliced into a sub-report with text that the error must contain.
  // The last one writes the pipeline's own name in capitals, so the self-link check must ignore
  // case too.
  const struct {
    std::string links;
    std::string detail;
  } refused[] = {
      {R"("links": [{"master": "KURUMNO"}])", "links[0]: \"detail\" is missing"},
      {R"("links": {"master": "A", "detail": "B"})", "links: an array is expected"},
      {R"("master": "ADRESLER", "links": [{"master": "A", "detail": "B"}])",
       "master: a sub-report cannot be linked to its own pipeline"},
  };
  for (const auto& item : refused) {
    try {
      LoadTemplate(R"({"kavrelin_template": 1, "detail": {"components": [
          {"kind": "subreport", "pipeline": "adresler", )" +
                   item.links + "}]}}");
      // Reached only when the load did not throw, which fails the case but lets the remaining ones
      // run.
      ADD_FAILURE() << item.links;
    } catch (const TemplateFormatError& error) {
      EXPECT_NE(error.Detail().find(item.detail), std::string::npos) << error.Detail();
    }
  }
}

// Pages of 100 mm without margins: ten bands of 10 mm each.
constexpr const char* kSmallPage =
    R"("page": {"width_um": 100000, "height_um": 100000, "margins_um": {"left": 0, "top": 0, "right": 0, "bottom": 0}})";

// One string per page, so a comparison shows where the breaks fall as well as the order of the
// text.
std::vector<std::string> PageTexts(const render::Document& document) {
  std::vector<std::string> texts;
  for (const render::Page& page : document.pages) texts.push_back(page.PlainText());
  return texts;
}

// The flags sit directly before "header", so they must be empty or end with a comma. Header and
// footer each take 10000, a tenth of the small page, and print as "Grup A" and "Son A".
std::string Group(const std::string& flags, bool with_footer = true) {
  return R"("groups": [{"field": "GRUP", )" + flags + R"("header": )" +
         BandOf(10000, Label("Grup") + "," + Field("Pip_Rapor", "GRUP", 20000)) +
         (with_footer ? R"(, "footer": )" +
                            BandOf(10000, Label("Son") + "," + Field("Pip_Rapor", "GRUP", 20000))
                      : "") +
         "}]";
}

// Rows of one group are adjacent, as in {"A", "A1"}, {"A", "A2"}; {"A", 9} ends with {"A", "A9"}.
std::vector<std::vector<std::string>> GroupRows(
    const std::vector<std::pair<std::string, int>>& groups) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& [name, count] : groups)
    for (int index = 1; index <= count; ++index)
      rows.push_back({name, name + std::to_string(index)});
  return rows;
}

TEST_F(LayoutFixture, AGroupFooterNeverStartsAPageAlone) {
  // Header and nine rows fill the page; the ninth row goes over with the footer.
  members.SetRows(GroupRows({{"A", 9}}));
  // Ten bands fit exactly, so a plain break would leave only "Son A" for page 2. Moving A9 along
  // leaves the last 10000 of page 1 blank.
  const render::Document document =
      Run(std::string(kSmallPage) + "," + Group("") + R"(, "detail": )" +
          BandOf(10000, Field("Pip_Rapor", "UNVAN")));
  EXPECT_EQ(PageTexts(document),
            (std::vector<std::string>{"Grup A\nA1\nA2\nA3\nA4\nA5\nA6\nA7\nA8\n", "A9\nSon A\n"}));
}

TEST_F(LayoutFixture, AGroupThatKeepsTogetherStartsOnANewPage) {
  // With header and footer the groups take 5, 7 and 14 bands. After A five are free, too few for
  // B; after B three are free.
  members.SetRows(GroupRows({{"A", 3}, {"B", 5}, {"C", 12}}));
  const render::Document document =
      Run(std::string(kSmallPage) + "," + Group(R"("keep_together": true, )") + R"(, "detail": )" +
          BandOf(10000, Field("Pip_Rapor", "UNVAN")));
  // B does not fit below A and goes whole to page 2; C is longer than a page
  // and breaks, from the top of page 3.
  EXPECT_EQ(PageTexts(document),
            (std::vector<std::string>{
                "Grup A\nA1\nA2\nA3\nSon A\n", "Grup B\nB1\nB2\nB3\nB4\nB5\nSon B\n",
                "Grup C\nC1\nC2\nC3\nC4\nC5\nC6\nC7\nC8\nC9\n", "C10\nC11\nC12\nSon C\n"}));
}

TEST_F(LayoutFixture, AReprintedGroupHeaderHeadsEachPageOfItsGroup) {
  members.SetRows(GroupRows({{"A", 12}, {"B", 1}}));
  const render::Document document =
      Run(std::string(kSmallPage) + R"(, "page_header": )" + BandOf(10000, Label("Liste")) + "," +
          Group(R"("reprint_header": true, )") + R"(, "detail": )" +
          BandOf(10000, Field("Pip_Rapor", "UNVAN")));
  // The page header takes one band, so page 1 holds the group header and eight rows. On page 2 A's
  // header returns once above A9, while B, which begins there, prints its header in the usual way.
  EXPECT_EQ(
      PageTexts(document),
      (std::vector<std::string>{"Liste\nGrup A\nA1\nA2\nA3\nA4\nA5\nA6\nA7\nA8\n",
                                "Liste\nGrup A\nA9\nA10\nA11\nA12\nSon A\nGrup B\nB1\nSon B\n"}));
}

TEST_F(LayoutFixture, ABandThatKeepsTogetherMovesWithItsSubReport) {
  members.SetRows(Rows(3, "Üye "));
  phones.SetRows({{"1"}, {"2"}, {"3"}});
  // The list starts at 10000, just below the band's own height, so a member with three phones
  // takes four bands.
  const std::string phone_list =
      R"({"kind": "subreport", "pipeline": "telefonlar", "top_um": 10000, "detail": )" +
      BandOf(10000, Field("telefonlar", "TELEFON")) + "}";
  for (const bool keep : {false, true}) {
    const std::string detail = R"({"height_um": 10000, "keep_together": )" +
                               std::string(keep ? "true" : "false") + R"(, "components": [)" +
                               Field("Pip_Rapor", "GRUP") + "," + phone_list + "]}";
    const render::Document document = Run(std::string(kSmallPage) + R"(, "detail": )" + detail);
    // Two members use eight bands, leaving two for the third, who needs four. Kept together, that
    // member moves whole to page 2; otherwise the name and first phone stay and the list breaks
    // after "1". The phones are unlinked, so each member reads all three again.
    EXPECT_EQ(
        PageTexts(document),
        keep ? (std::vector<std::string>{"Üye 1\n1\n2\n3\nÜye 2\n1\n2\n3\n", "Üye 3\n1\n2\n3\n"})
             : (std::vector<std::string>{"Üye 1\n1\n2\n3\nÜye 2\n1\n2\n3\nÜye 3\n1\n", "2\n3\n"}));
  }
}

// The page count goes in after one pass where it is a variable of its own,
// and takes a second pass where a memo names it (its text may wrap).
TEST_F(LayoutFixture, PageNofMIsRightOnEveryPage) {
  const std::string variable =
      R"({"kind": "variable", "variable": "page_n_of_m", "display_format": "Sayfa ", "width_um": 60000, "height_um": 5000, "alignment": "right"},
         {"kind": "variable", "variable": "page_count", "left_um": 70000, "width_um": 20000, "height_um": 5000})";
  const std::string memo =
      R"(, {"kind": "memo", "text": "{#PAGE}/{#PAGES}", "left_um": 100000, "width_um": 60000, "height_um": 5000})";
  // The body holds 27 rows: (284300 - 6000) / 10000, rounded down. Sixty rows therefore give pages
  // of 27, 27 and 6.
  members.SetRows(Rows(60, "Üye "));
  for (const std::string& footer : {variable, variable + memo}) {
    const render::Document document =
        Run(R"("detail": )" + BandOf(10000, Field("Pip_Rapor", "GRUP")) + R"(, "page_footer": )" +
            BandOf(6000, footer));
    ASSERT_EQ(document.pages.size(), 3u) << footer;
    for (int page = 1; page <= 3; ++page) {
      const std::string text = document.pages[static_cast<std::size_t>(page - 1)].PlainText();
      const std::string number = std::to_string(page);
      // The display format stands before the number, giving "Sayfa 1 / 3" on page 1. The page
      // count adds " 3" and the memo, when present, " 1/3".
      const std::string expected =
          "Sayfa " + number + " / 3 3" + (footer == variable ? "" : " " + number + "/3") + "\n";
      EXPECT_NE(text.find(expected), std::string::npos) << text;
      // No \x01 character may be left in the finished text, whichever way the count was filled in.
      EXPECT_EQ(text.find('\x01'), std::string::npos) << text;
    }
  }
}

TEST_F(LayoutFixture, WrappedMemoGrowsAndPushesTheNextBandDown) {
  members.SetRows(
      {{"A",
        "Şirketimizin ortaklarından değerli üyemiz İzmir Ticaret Odası'nın yıllık aidat borcu"}});
  const render::Document document =
      Run(R"("detail": )" +
          BandOf(5000, R"({"kind": "memo", "text": "Sayın {Pip_Rapor.UNVAN},", "width_um": 40000,
          "height_um": 5000, "word_wrap": true, "auto_height": true})") +
          R"(, "summary": )" + BandOf(5000, Label("Son")));
  const render::Page& page = document.pages.at(0);
  // At least three wrapped lines plus the summary; with fewer, the checks below would prove little
  // about wrapping.
  ASSERT_GE(page.texts.size(), 4u);
  const std::unique_ptr<render::TextMetrics> metrics = render::CreateTextMetrics();
  std::string joined;
  // Stops one short of the end, because the last run is the summary's label and not part of the
  // memo.
  for (std::size_t index = 0; index + 1 < page.texts.size(); ++index) {
    EXPECT_LE(metrics->TextWidthUm(page.texts[index].font, page.texts[index].text), 40000)
        << page.texts[index].text;
    // A line break takes the place of a space, so joining with spaces must give back the whole
    // sentence, including the comma that follows the field in the template.
    if (index > 0) joined += ' ';
    joined.append(page.texts[index].text);
  }
  EXPECT_EQ(joined,
            "Sayın Şirketimizin ortaklarından değerli üyemiz İzmir Ticaret Odası'nın yıllık aidat "
            "borcu,");
  const render::TextRun& last_line = page.texts[page.texts.size() - 2];
  EXPECT_EQ(page.texts.back().text, "Son");
  // The summary starts where the last memo line ends, so the band's height follows the wrapped
  // text and not the 5000 in the template.
  EXPECT_EQ(page.texts.back().top_um, last_line.top_um + last_line.height_um);
}

// Text wider than its box is cut at the box in whole letters (the first
// always shows), so it never runs into the next column; a box without a
// width keeps the whole text.
TEST_F(LayoutFixture, TextWiderThanItsBoxIsCutAtTheBox) {
  members.SetRows({{"A", "Anadolu Makine İmalat Sanayi ve Ticaret A.Ş."}});
  const render::Document document = Run(
      R"("detail": )" + BandOf(5000, R"({"kind": "field", "pipeline": "Pip_Rapor", "field": "UNVAN",
          "width_um": 30000, "height_um": 5000},
          {"kind": "field", "pipeline": "Pip_Rapor", "field": "UNVAN", "alignment": "right",
          "left_um": 40000, "width_um": 1, "height_um": 5000},
          {"kind": "label", "text": "Sınırsız geniş bir etiket", "left_um": 50000})"));
  const render::Page& page = document.pages.at(0);
  ASSERT_EQ(page.texts.size(), 3u);
  const std::unique_ptr<render::TextMetrics> metrics = render::CreateTextMetrics();
  const std::string& cut = page.texts[0].text;
  EXPECT_LE(metrics->TextWidthUm(page.texts[0].font, cut), 30000) << cut;
  // More than five bytes rules out a cut so harsh that only the first letter or so is left.
  EXPECT_GT(cut.size(), 5u);
  EXPECT_EQ(std::string("Anadolu Makine İmalat Sanayi ve Ticaret A.Ş.").rfind(cut, 0), 0u) << cut;
  // A box one micrometre wide has no room for any letter, yet the first still shows.
  EXPECT_EQ(page.texts[1].text, "A");
  EXPECT_EQ(page.texts[2].text, "Sınırsız geniş bir etiket");
}

// A number cut at its end would read as another number: one that does not
// fit its box shows as #### instead, and one that fits is left alone.
TEST_F(LayoutFixture, ANumberWiderThanItsBoxShowsAsHashes) {
  // The column's kind is Text, so the number has to be recognised without help from ValueKind.
  members.SetRows({{"A", "1.234.567,50"}});
  const render::Document document = Run(
      R"("detail": )" + BandOf(5000, R"({"kind": "field", "pipeline": "Pip_Rapor", "field": "UNVAN",
          "alignment": "right", "width_um": 8000, "height_um": 5000},
          {"kind": "field", "pipeline": "Pip_Rapor", "field": "UNVAN", "alignment": "right",
          "left_um": 40000, "width_um": 60000, "height_um": 5000})"));
  const render::Page& page = document.pages.at(0);
  ASSERT_EQ(page.texts.size(), 2u);
  // An empty string would also pass the next check, since it holds nothing other than '#'. How
  // many hashes are drawn is left open.
  EXPECT_FALSE(page.texts[0].text.empty());
  EXPECT_EQ(page.texts[0].text.find_first_not_of('#'), std::string::npos) << page.texts[0].text;
  EXPECT_EQ(page.texts[1].text, "1.234.567,50");
}

// At 8000 a row, 35 rows fit in the body and five go to a second page, so a page break is part of
// what must repeat. Both runs share one report and view, so state left by the first would show in
// the second.
TEST_F(LayoutFixture, SameInputGivesTheSamePages) {
  members.SetRows(Rows(40, "Işıl "));
  const std::string bands =
      R"("detail": )" +
      BandOf(8000, Field("Pip_Rapor", "GRUP") + "," +
                       R"({"kind": "rectangle", "width_um": 180000, "height_um": 8000})");
  const render::Document first = Run(bands);
  const render::Document second = Run(bands);
  // The sizes are asserted, not just expected, because the loops index both documents by the first
  // one's counts.
  ASSERT_EQ(first.pages.size(), second.pages.size());
  for (std::size_t index = 0; index < first.pages.size(); ++index) {
    ASSERT_EQ(first.pages[index].texts.size(), second.pages[index].texts.size());
    for (std::size_t run = 0; run < first.pages[index].texts.size(); ++run) {
      EXPECT_EQ(first.pages[index].texts[run].top_um, second.pages[index].texts[run].top_um);
      EXPECT_EQ(first.pages[index].texts[run].text, second.pages[index].texts[run].text);
    }
  }
}

}  // namespace
}  // namespace kavrelin::engine
