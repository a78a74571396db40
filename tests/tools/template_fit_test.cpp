// The fit of a template to what the store offers: every fault is said at
// its place in the template, as the loader says its own.
#include "tools/template/template_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/report/template_loader.h"

namespace kavrelin::tools {
namespace {

// Builds the one set of pipelines that both tests check templates against. It holds two usable
// pipelines, one hidden and one that failed to open, so a case picks its fault by the pipeline it
// names. Changing an entry here can alter the expected problems of several cases at once.
OfferedPipelines Offered() {
  OfferedPipelines pipelines;
  // Keys and field names are lower case here, while the templates write Pip_Rapor and KURUMNO. The
  // cases therefore also rely on a match that ignores case, and the messages keep the template's
  // spelling.
  PipelineFields& rapor = pipelines["pip_rapor"];
  // The value kinds matter as well as the names: kurumunvani is Text, so a sum over it is a fault
  // although the field exists.
  rapor.fields = {{"kurumno", engine::ValueKind::Number},
                  {"kurumunvani", engine::ValueKind::Text},
                  {"il", engine::ValueKind::Text},
                  {"sermaye", engine::ValueKind::Number}};
  PipelineFields& ortaklar = pipelines["ortaklar"];
  ortaklar.fields = {{"kurumno", engine::ValueKind::Number},
                     {"sermayepayi", engine::ValueKind::Number},
                     {"adi", engine::ValueKind::Text}};
  // A hidden pipeline is expected to give the same message as an unknown name, "no pipeline
  // Pip_item is offered to templates".
  pipelines["pip_item"].visible = false;
  // This entry has no fields, yet fields A and B of adresler must not be reported as missing: the
  // open error replaces those messages.
  pipelines["adresler"].open_error = "ORA-00942: table or view does not exist";
  return pipelines;
}

// Takes the components as a comma-separated list without the outer brackets. Their order in that
// list gives the index in the expected place, so the second one is template.detail.components[1].
std::string WithDetail(const std::string& components) {
  return R"({"kavrelin_template": 1, "detail": {"height_um": 5000, "components": [)" + components +
         "]}}";
}

TEST(TemplateFitTest, EveryFaultNamesItsPlace) {
  // The master side of the link, KURUMNO, exists in Pip_Rapor, so only the detail side is at
  // fault. The leading label puts the bad field at index 1 of the inner band, and the four labels
  // placed before this subreport in its case put it at index 4 of the outer one.
  const std::string partners =
      R"({"kind": "subreport", "pipeline": "ortaklar", "links": [{"master": "KURUMNO",
          "detail": "KURUMNUMARASI"}], "detail": {"components": [
        {"kind": "label"},
        {"kind": "field", "pipeline": "ortaklar", "field": "SERMAYEPAYIX"}]}})";
  const struct {
    std::string text;
    // The full list in the order expected, outer places before nested ones. Where a pipeline
    // itself is not offered, its fields add no further problem: Pip_item is reported, but the sort
    // field X is not.
    std::vector<std::string> problems;
  } cases[] = {
      {WithDetail(R"({"kind": "label"}, {"kind": "field", "pipeline": "Pip_Rapr", "field": "IL"})"),
       {"template.detail.components[1].pipeline: no pipeline Pip_Rapr is offered to templates"}},
      {WithDetail(R"({"kind": "label"}, {"kind": "label"}, {"kind": "label"}, {"kind": "label"},
                     )" +
                  partners),
       {"template.detail.components[4].links[0].detail: pipeline ortaklar has no field "
        "KURUMNUMARASI",
        "template.detail.components[4].detail.components[1].field: pipeline ortaklar has no "
        "field SERMAYEPAYIX"}},
      {R"({"kavrelin_template": 1, "groups": [{"field": "IL"}, {"field": "ILCE", "footer":
          {"components": [{"kind": "aggregate", "function": "sum", "pipeline": "Pip_Rapor",
                           "field": "KURUMUNVANI"}]}}]})",
       {"template.groups[1].field: pipeline Pip_Rapor has no field ILCE",
        "template.groups[1].footer.components[0].field: aggregate sum of Pip_Rapor.KURUMUNVANI: "
        "the field does not hold numbers"}},
      {R"({"kavrelin_template": 1, "main_pipeline": "Pip_item", "sort": [{"field": "X"}]})",
       {"template.main_pipeline: no pipeline Pip_item is offered to templates"}},
      {R"({"kavrelin_template": 1, "sort": [{"field": "IL"}, {"field": "ILCEADI"}]})",
       {"template.sort[1].field: pipeline Pip_Rapor has no field ILCEADI"}},
      {WithDetail(R"({"kind": "memo", "parts": ["{Pip_Rapor.IL}", "{ortaklar.SOYADI}"]},
                     {"kind": "memo", "text": "{ortaklar.ADI} {ortaklar.UNVAN}"},
                     {"kind": "line", "visible_when": {"pipeline": "ortaklar", "field": "TIP",
                      "test": "empty"}})"),
       {"template.detail.components[0].parts[1]: pipeline ortaklar has no field SOYADI",
        "template.detail.components[1].text: pipeline ortaklar has no field UNVAN",
        "template.detail.components[2].visible_when.field: pipeline ortaklar has no field TIP"}},
      // A pipeline that cannot open is said once, however often it is used.
      {WithDetail(R"({"kind": "field", "pipeline": "adresler", "field": "A"},
                     {"kind": "field", "pipeline": "adresler", "field": "B"})"),
       {"pipeline adresler cannot open: ORA-00942: table or view does not exist"}},
  };
  // Comparing whole vectors makes an extra, repeated or reordered problem fail too.
  for (const auto& test : cases)
    EXPECT_EQ(FitProblems(engine::LoadTemplate(test.text), Offered()), test.problems) << test.text;
}

// An image named by key reads the store's shared picture: one the store does
// not hold, or holds as bytes that are no picture, is a fault at the key;
// a store whose table cannot be read says why at each keyed image.
TEST(TemplateFitTest, EveryImageKeyIsAPictureTheStoreHolds) {
  // Unlike pipeline and field names, picture keys are matched by exact case: ODA_LOGO is found and
  // oda_logo is not.
  const std::string keys = WithDetail(
      R"({"kind": "image", "key": "ODA_LOGO"}, {"kind": "image", "key": "oda_logo"},
         {"kind": "subreport", "pipeline": "ortaklar", "detail": {"components": [
           {"kind": "image", "key": "BOZUK"}]}})");
  OfferedPictures pictures;
  // The first string is the picture's path and the second the reason it cannot be shown; an entry
  // with a reason has no path.
  pictures.by_key["ODA_LOGO"] = {"store/images/oda-logo.png", ""};
  pictures.by_key["BOZUK"] = {"", "not a PNG or JPEG image"};
  EXPECT_EQ(FitProblems(engine::LoadTemplate(keys), Offered(), pictures),
            (std::vector<std::string>{
                "template.detail.components[1].key: the store holds no picture oda_logo (rb_resim)",
                "template.detail.components[2].detail.components[0].key: the stored picture BOZUK "
                "cannot be shown: not a PNG or JPEG image"}));
  // by_key stays empty, but the expected message gives the read error instead of saying that the
  // store holds no picture ODA_LOGO.
  OfferedPictures unreadable;
  unreadable.read_error = "ORA-00942: table or view does not exist";
  EXPECT_EQ(FitProblems(engine::LoadTemplate(WithDetail(R"({"kind": "image", "key": "ODA_LOGO"})")),
                        Offered(), unreadable),
            (std::vector<std::string>{"template.detail.components[0].key: rb_resim cannot be "
                                      "read: ORA-00942: table or view does not exist"}));
}

}  // namespace
}  // namespace kavrelin::tools
