/*
 * Runs a DBPipeline over the in-memory view and reads that view's counters to see what opening and
 * ending a report did to it. The pipeline gets a plain pointer, so the test owns the view and can
 * look at it afterwards.
 */
#include "platform/report/db_pipeline.h"

#include <gtest/gtest.h>

#include "platform/report/report_error.h"
#include "tests/platform/report/in_memory_data_view_fake.h"

namespace kavrelin::engine {
namespace {

using testing::InMemoryDataViewFake;

TEST(DBPipelineTest, OpensAClosedViewOnceAndNeverClosesIt) {
  InMemoryDataViewFake view({{"AD"}}, {{"Ayşe"}});
  DBPipeline pipeline("yetkililer", &view);
  pipeline.OpenForReport();
  EXPECT_TRUE(view.Active());
  pipeline.OpenForReport();  // open already: read as it is, not re-run
  pipeline.EndReport();
  EXPECT_EQ(view.open_count, 1);
  EXPECT_EQ(view.close_count, 0);
  EXPECT_TRUE(view.Active());

  // Closing has to be asked for: the same EndReport call left the view open while this flag was
  // unset.
  pipeline.CloseDataSource = true;
  pipeline.EndReport();
  EXPECT_EQ(view.close_count, 1);
}

TEST(DBPipelineTest, AFailedOpenNamesThePipelineUserName) {
  InMemoryDataViewFake view({{"AD"}}, {});
  view.fail_open = true;
  DBPipeline pipeline("kurumtanimlari", &view);
  pipeline.UserName = "Kurum Tanımları";
  try {
    pipeline.OpenForReport();
    FAIL() << "opened";
  } catch (const ReportError& error) {
    EXPECT_STREQ(error.what(),
                 "Cannot generate report.\r\n\r\nCould not open DataSet.: Kurum Tanımları");
  }
  // A null view takes the same way out as a failed open, a ReportError.
  DBPipeline no_view("bos", nullptr);
  no_view.UserName = "bos";
  EXPECT_THROW(no_view.OpenForReport(), ReportError);
}

TEST(DBPipelineTest, FieldListFollowsTheViewOnceItOpens) {
  InMemoryDataViewFake view({{"ILADI"}, {"ILCEADI"}}, {{"İzmir", "Konak"}});
  DBPipeline pipeline("adresler", &view);
  // While closed, the fake reports no fields, so the declared one is listed. Opening replaces that
  // list instead of adding to it, hence ADRES is then unknown.
  pipeline.DeclareField({"ADRES", "Adres", 100, 0, 0});
  EXPECT_EQ(pipeline.FieldNames(), std::vector<std::string>{"ADRES"});
  pipeline.OpenForReport();
  EXPECT_EQ(pipeline.FieldNames(), (std::vector<std::string>{"ILADI", "ILCEADI"}));
  EXPECT_EQ(pipeline.FieldIndex("ilceadi"), 1);
  EXPECT_EQ(pipeline.FieldIndex("ADRES"), -1);
}

}  // namespace
}  // namespace kavrelin::engine
