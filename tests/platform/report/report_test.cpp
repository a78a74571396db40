/*
 * Takes a report from a named row of an item table to a preview, with in-memory data and a toolkit
 * that records what it is given. The usual path is LoadFromDatabase, which finds the row by name
 * and reads its template field, then Print, which opens the data and hands a finished document to
 * the toolkit. Failures on either step are checked by their exact texts. Tests that need another
 * kind of template field swap DatabaseSettings for a pipeline of their own.
 */
#include "platform/report/report.h"

#include <gtest/gtest.h>

#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"
#include "platform/report/template_model.h"
#include "platform/ui/toolkit.h"
#include "tests/platform/report/in_memory_data_view_fake.h"

namespace kavrelin::engine {
namespace {

using testing::InMemoryDataViewFake;

// Records what the engine hands to the preview seam (the real toolkits draw
// it; here only the call matters).
class RecordingToolkitFake final : public ui::Toolkit {
 public:
  ui::ModalResult ShowModal(ui::Form&) override { return ui::ModalResult::Cancel; }
  void ShowMessage(const std::string&) override {}
  void ShowPreview(const render::Document& document, const ui::PreviewOptions& options) override {
    // The document arrives by reference, so a copy is stored to let the tests read its pages after
    // Print has returned.
    documents.push_back(document);
    last_options = options;
  }
  std::vector<render::Document> documents;
  ui::PreviewOptions last_options;
};

// Pipeline and field are written here as "PIP_RAPOR" and "unvan", while the fixture has
// "Pip_Rapor" and "UNVAN". The template therefore loads and prints only if both names are matched
// without regard to case.
const char* const kTemplate = R"({"kavrelin_template": 1, "name": "Liste",
  "detail": {"height_um": 5000, "components": [
    {"kind": "field", "pipeline": "PIP_RAPOR", "field": "unvan", "width_um": 100000, "height_um": 5000}]}})";

struct ReportFixture : ::testing::Test {
  // The first row also holds a loadable template, but one without components: if the search
  // stopped at the wrong row, the printed names would be missing.
  InMemoryDataViewFake items{{{"ITEM_NAME"}, {"TEMPLATE", ValueKind::Memo}},
                             {{"Başka", R"({"kavrelin_template": 1})"}, {"Liste", kTemplate}}};
  InMemoryDataViewFake data{{{"UNVAN"}}, {{"Çağ Ltd."}, {"Işık A.Ş."}}};
  DBPipeline item_pipeline{"Pip_item", &items};
  DBPipeline main_pipeline{"Pip_Rapor", &data};
  Report report;
  RecordingToolkitFake* toolkit = nullptr;

  void SetUp() override {
    report.AddPipeline(&item_pipeline);
    report.AddPipeline(&main_pipeline);
    report.MainPipeline = &main_pipeline;
    report.DatabaseSettings = {&item_pipeline, "ITEM_NAME", "TEMPLATE"};
    auto recording = std::make_unique<RecordingToolkitFake>();
    toolkit = recording.get();
    ui::InstallToolkit(std::move(recording));
  }
  void TearDown() override { ui::InstallToolkit(nullptr); }

  // Turns the outcome of a load into text, so one comparison covers success and failure. An
  // exception that is not a ReportError passes through and fails the test.
  std::string LoadError(const std::string& name) {
    try {
      report.LoadFromDatabase(name);
    } catch (const ReportError& error) {
      return error.what();
    }
    return "loaded";
  }
};

TEST_F(ReportFixture, LoadsByNameAndPreviewsOnTheScreen) {
  report.LoadFromDatabase("liste");
  ASSERT_TRUE(report.HasTemplate());
  report.Print();
  ASSERT_EQ(toolkit->documents.size(), 1u);
  // The detail band is printed once per data row, so the two rows give two lines in table order.
  EXPECT_EQ(toolkit->documents[0].pages.at(0).PlainText(), "Çağ Ltd.\nIşık A.Ş.\n");
  EXPECT_EQ(toolkit->last_options.caption, "Print Preview");
  EXPECT_TRUE(toolkit->last_options.maximized);
  EXPECT_EQ(toolkit->last_options.zoom_percent, 100);
  EXPECT_FALSE(toolkit->last_options.outline_visible);
  EXPECT_EQ(toolkit->last_options.default_search_text, "<FindText>");
  EXPECT_TRUE(data.Active());  // nothing closes the data after the run
}

TEST_F(ReportFixture, LoadErrorsCarryTheEngineTexts) {
  EXPECT_EQ(LoadError("Yok"), "Record not found: Yok");
  // A field name that the table lacks and, further down, a null pipeline must both give the
  // general reading error, unlike a missing record, whose text names the record.
  report.DatabaseSettings.template_field = "TEMPLATEX";
  EXPECT_EQ(LoadError("Liste"), "Error reading template from database.");
  report.DatabaseSettings = {nullptr, "ITEM_NAME", "TEMPLATE"};
  EXPECT_EQ(LoadError("Liste"), "Error reading template from database.");

  // The bytes are the same valid template as before; only the field kind differs. Text is refused,
  // while Memo and Blob fields are read.
  InMemoryDataViewFake text_items({{"ITEM_NAME"}, {"TEMPLATE", ValueKind::Text}},
                                  {{"Liste", kTemplate}});
  DBPipeline text_pipeline("Pip_text", &text_items);
  report.DatabaseSettings = {&text_pipeline, "ITEM_NAME", "TEMPLATE"};
  EXPECT_EQ(LoadError("Liste"), "Cannot store a template to a field of this type.");

  // A Blob field passes the check of the kind, so this load gets as far as the parser and fails
  // there.
  InMemoryDataViewFake broken({{"ITEM_NAME"}, {"TEMPLATE", ValueKind::Blob}},
                              {{"Liste", "{not a template"}});
  DBPipeline broken_pipeline("Pip_broken", &broken);
  report.DatabaseSettings = {&broken_pipeline, "ITEM_NAME", "TEMPLATE"};
  EXPECT_EQ(LoadError("Liste"), "Invalid Template Format");
}

TEST_F(ReportFixture, LoadsABinaryTemplateFromABlob) {
  const std::string binary = SaveTemplateBinary(LoadTemplate(kTemplate));
  InMemoryDataViewFake blobs({{"ITEM_NAME"}, {"TEMPLATE", ValueKind::Blob}}, {{"Liste", binary}});
  DBPipeline blob_pipeline("Pip_blob", &blobs);
  report.DatabaseSettings = {&blob_pipeline, "ITEM_NAME", "TEMPLATE"};
  // "LİSTE" has to find "Liste", which again needs the dotted İ to match i.
  report.LoadFromDatabase("LİSTE");
  EXPECT_EQ(report.CurrentTemplate().name, "Liste");
}

TEST_F(ReportFixture, TemplatesSeeOnlyVisiblePipelines) {
  // The template's field refers to this pipeline. Once hidden it cannot be resolved, and the load
  // itself fails instead of a later Print.
  main_pipeline.Visible = false;
  EXPECT_EQ(LoadError("Liste"), "Invalid Template Format");
}

TEST_F(ReportFixture, APipelineThatCannotOpenStopsTheReport) {
  report.LoadFromDatabase("Liste");
  // Set after the load has succeeded, so that the failure belongs to Print. The error must come
  // before anything reaches the toolkit.
  data.fail_open = true;
  // The message ends with the UserName, hence a value unlike the "Pip_Rapor" given to the
  // constructor.
  main_pipeline.UserName = "Rapor";
  try {
    report.Print();
    FAIL() << "printed";
  } catch (const ReportError& error) {
    EXPECT_STREQ(error.what(), "Cannot generate report.\r\n\r\nCould not open DataSet.: Rapor");
  }
  EXPECT_TRUE(toolkit->documents.empty());
}

TEST_F(ReportFixture, WithoutATemplateTheOwnLayoutGivesOneEmptyPage) {
  EXPECT_FALSE(report.HasTemplate());
  const render::Document document = report.Generate();
  EXPECT_EQ(document.pages.size(), 1u);
  // These values come from the report itself, as nothing was loaded: 210000 is the width of A4 in
  // micrometres, and 6350 is a quarter of an inch (25400 / 4).
  EXPECT_EQ(report.Printer.paper_width_um, 210000);
  EXPECT_EQ(report.Printer.margin_top_um, 6350);
  EXPECT_TRUE(report.TwoPass);
  EXPECT_EQ(report.Units, "Millimetres");
}

}  // namespace
}  // namespace kavrelin::engine
