// Aggregates through a whole report: group, page, report and sub-report
// totals, and the bands an aggregate is refused in.
#include "platform/report/aggregate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/report/report.h"
#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"
#include "tests/platform/report/in_memory_data_view_fake.h"
#include "tests/platform/report/template_text.h"

namespace kavrelin::engine {
namespace {

using testing::BandOf;
using testing::Field;
using testing::InMemoryDataViewFake;
using testing::Label;

// Builds the JSON of one aggregate over Pip_Rapor, ready to join with commas into a band's
// components. An empty field leaves the "field" member out altogether, which a count needs to
// count rows rather than values. The extra text is spliced in raw between two members, so it must
// begin with a comma and must not end with one.
std::string Aggregate(const std::string& function, const std::string& field, int left_um,
                      const std::string& extra = "") {
  return R"({"kind": "aggregate", "function": ")" + function + R"(", "pipeline": "Pip_Rapor")" +
         (field.empty() ? "" : R"(, "field": ")" + field + "\"") + extra + R"(, "left_um": )" +
         std::to_string(left_um) + R"(, "width_um": 30000, "height_um": 5000})";
}

// Per group: rows, non-null values, sum, average, minimum, maximum; then the
// report's totals. Group B holds only nulls; the sums are exact decimals.
TEST(AggregateTest, GroupAndReportTotals) {
  InMemoryDataViewFake amounts{{{"GRUP"}, {"TUTAR", ValueKind::Number}}, {}};
  // The values are picked so that binary floating point would show. Near 1e17 a double steps by
  // 16, so it could not hold D's maximum or the last digits of the report's total, and -2.675 is
  // stored slightly nearer zero, which would print as -2,67.
  amounts.SetRows({{"A", "0.1"},
                   {"A", "0.2"},
                   {"A", "1234.5"},
                   {"B", ""},
                   {"B", ""},
                   {"C", "-2.675"},
                   {"D", "99999999999999999.99"},
                   {"D", "0.01"}});
  DBPipeline main{"Pip_Rapor", &amounts};
  Report report;
  report.MainPipeline = &main;
  report.AddPipeline(&main);
  const std::string tr = R"(, "display_format": "#.##0,00")";
  // The left edges rise in the order of the list, and the expected lines read in that order.
  // Minimum and maximum take no display format, so they print as the data has them: 1234.5, not
  // 1.234,50.
  const std::string totals =
      Aggregate("count", "", 0) + "," + Aggregate("count", "TUTAR", 10000) + "," +
      Aggregate("sum", "TUTAR", 20000, tr) + "," + Aggregate("avg", "TUTAR", 60000, tr) + "," +
      Aggregate("min", "TUTAR", 90000) + "," + Aggregate("max", "TUTAR", 120000);
  // The summary's sum names no reset and its count asks for "report"; both must cover all eight
  // rows, not just those of the last group.
  report.LoadFromBytes(R"({"kavrelin_template": 1, "groups": [{"field": "GRUP", "header": )" +
                       BandOf(5000, Field("Pip_Rapor", "GRUP")) + R"(, "footer": )" +
                       BandOf(5000, totals) + R"(}], "summary": )" +
                       BandOf(5000, Label("Toplam") + "," + Aggregate("sum", "TUTAR", 20000, tr) +
                                        "," +
                                        Aggregate("count", "", 60000, R"(, "reset": "report")")) +
                       "}");
  const render::Document document = report.Generate();
  // Ties round away from zero: C's -2.675 gives -2,68, and the report's 100000000000000000 +
  // 1234.8 - 2.675 ends in 1232.125 and gives 1.232,13. Group B has no values to add, so its sum
  // prints as 0,00 while its average, minimum and maximum print nothing.
  EXPECT_EQ(document.pages.at(0).PlainText(),
            "A\n3 3 1.234,80 411,60 0.1 1234.5\n"
            "B\n2 0 0,00\n"
            "C\n1 1 -2,68 -2,68 -2.675 -2.675\n"
            "D\n2 2 100.000.000.000.000.000,00 50.000.000.000.000.000,00 0.01 "
            "99999999999999999.99\n"
            "Toplam 100.000.000.000.001.232,13 8\n");
}

// The footer's sum names no reset and starts again with the page, while the count beside it, reset
// by "report", runs on. With 1.5 in each row the pages give 27 x 1.5 = 40.50 and 3 x 1.5 = 4.50,
// against counts of 27 and then 30.
TEST(AggregateTest, PageTotalsStartAgainOnEachPage) {
  InMemoryDataViewFake amounts{{{"GRUP"}, {"TUTAR", ValueKind::Number}}, {}};
  std::vector<std::vector<std::string>> rows;
  for (int index = 1; index <= 30; ++index) rows.push_back({"A", "1.5"});
  amounts.SetRows(rows);
  DBPipeline main{"Pip_Rapor", &amounts};
  Report report;
  report.MainPipeline = &main;
  report.AddPipeline(&main);
  report.LoadFromBytes(R"({"kavrelin_template": 1, "detail": )" +
                       BandOf(10000, Field("Pip_Rapor", "TUTAR")) + R"(, "page_footer": )" +
                       BandOf(6000, Aggregate("sum", "TUTAR", 0, R"(, "display_format": "0.00")") +
                                        "," +
                                        Aggregate("count", "", 40000, R"(, "reset": "report")")) +
                       "}");
  const render::Document document = report.Generate();
  // 278.3 mm of body: 27 rows on the first page, 3 on the second.
  ASSERT_EQ(document.pages.size(), 2u);
  // The footer's count is the last text placed on the page, after the detail rows.
  EXPECT_EQ(document.pages[0].texts.back().text, "27");
  EXPECT_NE(document.pages[0].PlainText().find("40.50 27\n"), std::string::npos);
  EXPECT_NE(document.pages[1].PlainText().find("4.50 30\n"), std::string::npos);
}

TEST(AggregateTest, ASubReportFooterTotalsEachPrintingOfItsSubReport) {
  InMemoryDataViewFake members{{{"KURUMNO", ValueKind::Number}}, {}};
  InMemoryDataViewFake shares{{{"KURUMNO", ValueKind::Number}, {"HISSE", ValueKind::Number}}, {}};
  members.SetRows({{"1"}, {"2"}, {"3"}});
  // Member 1's shares are not adjacent, so the link has to pick rows by KURUMNO rather than take a
  // run of them. Member 3 has none.
  shares.SetRows({{"1", "60.5"}, {"2", "100"}, {"1", "39.5"}});
  DBPipeline main{"Pip_Rapor", &members};
  DBPipeline partners{"ortaklar", &shares};
  Report report;
  report.MainPipeline = &main;
  report.AddPipeline(&main);
  report.AddPipeline(&partners);
  // Written out by hand because Aggregate() always names Pip_Rapor, and these totals run over the
  // sub-report's own pipeline.
  const std::string footer_totals =
      R"({"kind": "aggregate", "function": "sum", "pipeline": "ortaklar", "field": "HISSE",
          "display_format": "0.00", "width_um": 30000, "height_um": 5000},
         {"kind": "aggregate", "function": "count", "pipeline": "ortaklar", "left_um": 40000,
          "width_um": 30000, "height_um": 5000})";
  report.LoadFromBytes(R"({"kavrelin_template": 1, "detail": {"height_um": 5000, "components": [)" +
                       Field("Pip_Rapor", "KURUMNO") +
                       R"(, {"kind": "subreport", "pipeline": "ortaklar", "top_um": 5000,
           "links": [{"master": "KURUMNO", "detail": "KURUMNO"}], "detail": )" +
                       BandOf(5000, Field("ortaklar", "HISSE")) + R"(, "footer": )" +
                       BandOf(5000, footer_totals) + "}]}, \"summary\": " +
                       BandOf(5000, Aggregate("count", "", 0, R"(, "reset": "report")")) + "}");
  const std::string again =
      SaveTemplateText(LoadTemplate(SaveTemplateText(report.CurrentTemplate())));
  // The two searches differ as soon as the saved text holds the member twice. Only the summary's
  // count was given a reset, so saving must not add one to the footer totals, where the loader
  // refuses it.
  EXPECT_EQ(again.find("\"reset\": \"report\""), again.rfind("\"reset\": \"report\""));
  // Member 1 totals 60.5 + 39.5 = 100.00 over 2 rows, and member 2 starts afresh with 100.00 over
  // 1. Member 3 prints neither rows nor a footer, so the last two lines are its number and the
  // summary's count of members.
  EXPECT_EQ(report.Generate().pages.at(0).PlainText(),
            "1\n60.5\n39.5\n100.00 2\n2\n100\n100.00 1\n3\n3\n");
}

TEST(AggregateTest, AggregatesOutsideTheirBandsAreRefused) {
  const struct {
    std::string bands;
    std::string detail;
  } refused[] = {
      {R"("detail": {"components": [)" + Aggregate("sum", "X", 0) + "]}",
       "an aggregate prints only in a group footer, the summary, the page footer or a "
       "sub-report's footer"},
      {R"("summary": {"components": [{"kind": "subreport", "pipeline": "adresler", "footer": {"components": [)" +
           Aggregate("sum", "X", 0, R"(, "reset": "page")") + "]}}]}",
       "an aggregate in a sub-report's footer has no reset"},
      {R"("summary": {"components": [)" + Aggregate("sum", "X", 0, R"(, "reset": "group")") + "]}",
       "\"group\" is only for an aggregate in a group footer"},
      {R"("summary": {"components": [)" + Aggregate("avg", "", 0) + "]}", "\"field\" is missing"},
      {R"("summary": {"components": [)" + Aggregate("median", "X", 0) + "]}",
       "unknown value \"median\""},
      {R"("summary": {"components": [{"kind": "subreport", "pipeline": "adresler", "detail": {"components": [)" +
           Aggregate("sum", "X", 0) + "]}}]}",
       "an aggregate prints only"},
  };
  // Loading alone must refuse the template, before there is a report or a pipeline. The expected
  // text is searched for within the message, so an entry may give just a part of it.
  for (const auto& item : refused) {
    try {
      LoadTemplate(R"({"kavrelin_template": 1, )" + item.bands + "}");
      ADD_FAILURE() << item.bands;
    } catch (const TemplateFormatError& error) {
      EXPECT_NE(error.Detail().find(item.detail), std::string::npos) << error.Detail();
    }
  }
}

}  // namespace
}  // namespace kavrelin::engine
