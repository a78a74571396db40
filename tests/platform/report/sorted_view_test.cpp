// The template's own row order and the components that print by a field's
// value, laid out over small in-memory tables.
#include "platform/report/sorted_view.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/report/report.h"
#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"
#include "tests/platform/report/in_memory_data_view_fake.h"

namespace kavrelin::engine {
namespace {

using testing::InMemoryDataViewFake;

// Builds the JSON of one field component, 50 mm wide and 5 mm high, bound to Pip_Rapor. The name
// goes in without escaping, so it must be a plain field name.
std::string Field(const std::string& field, int left_um = 0) {
  return R"({"kind": "field", "pipeline": "Pip_Rapor", "field": ")" + field + R"(", "left_um": )" +
         std::to_string(left_um) + R"(, "width_um": 50000, "height_um": 5000})";
}

// One report over a member table that starts empty; a test calls SetRows before its first Run. The
// fields are declared so that each object is destroyed before the one it holds a pointer to.
struct SortFixture : ::testing::Test {
  InMemoryDataViewFake members{{{"IL"}, {"ILCE"}, {"SERMAYE", ValueKind::Number}, {"UNVAN"}}, {}};
  DBPipeline main{"Pip_Rapor", &members};
  Report report;

  void SetUp() override {
    report.MainPipeline = &main;
    report.AddPipeline(&main);
    report.FixedPrintTime = std::tm{};
  }

  // Loads a template made of the given keys, lays it out and returns the plain text of all its
  // pages joined. The keys follow the version key directly, so they need commas between them and
  // none after the last. Tests call it repeatedly on the same report, so a load must leave nothing
  // of the template before it.
  std::string Run(const std::string& keys) {
    report.LoadFromBytes(R"({"kavrelin_template": 1, )" + keys + "}");
    std::string text;
    for (const render::Page& page : report.Generate().pages) text += page.PlainText();
    return text;
  }
};

// Query order: by bytes, as Oracle sorts without NLS_SORT (Trabzon before
// İstanbul, Yenimahalle before Çankaya).
const std::vector<std::vector<std::string>> kMembers = {
    {"Ankara", "Altındağ", "10", "A"}, {"Ankara", "Yenimahalle", "", "B"},
    {"Ankara", "Çankaya", "9", "C"},   {"Trabzon", "Ortahisar", "5", "D"},
    {"Çorum", "Merkez", "7", "E"},     {"İstanbul", "Şişli", "3", "F"},
    {"İstanbul", "Kadıköy", "3", "G"}, {"İzmir", "Konak", "1", "H"},
    {"ısparta", "Merkez", "2", "I"},
};

TEST_F(SortFixture, GroupsAndRowsComeInTurkishOrder) {
  members.SetRows(kMembers);
  // Ends with a comma because other keys follow it; detail comes last and has none.
  const std::string group =
      R"("groups": [{"field": "IL", "header": {"height_um": 5000, "components": [)" + Field("IL") +
      "]}}], ";
  const std::string detail =
      R"("detail": {"height_um": 5000, "components": [)" + Field("ILCE", 10000) + "]}";
  struct Case {
    const char* what;
    std::string keys;
    const char* text;
  };
  // Without "sort" the rows stay in query order, while an empty "sort" still orders them by the
  // group field. Rows with equal keys keep the query order: Şişli stays before Kadıköy until ILCE
  // is a key. Turkish order puts Ç after C and ı before i, hence Çorum, ısparta, İstanbul. In the
  // descending case IL is listed second, yet it is applied first, which keeps each group in one
  // piece; its entry gives the direction. By bytes, Çorum and the names after it follow Trabzon,
  // since their UTF-8 starts with 0xC3 or 0xC4.
  const Case cases[] = {
      {"query order without a sort", group + detail,
       "Ankara\nAltındağ\nYenimahalle\nÇankaya\nTrabzon\nOrtahisar\nÇorum\nMerkez\nİstanbul\n"
       "Şişli\nKadıköy\nİzmir\nKonak\nısparta\nMerkez\n"},
      {"the group field alone", group + R"("sort": [], )" + detail,
       "Ankara\nAltındağ\nYenimahalle\nÇankaya\nÇorum\nMerkez\nısparta\nMerkez\nİstanbul\nŞişli\n"
       "Kadıköy\nİzmir\nKonak\nTrabzon\nOrtahisar\n"},
      {"then the district", group + R"("sort": [{"field": "ILCE"}], )" + detail,
       "Ankara\nAltındağ\nÇankaya\nYenimahalle\nÇorum\nMerkez\nısparta\nMerkez\nİstanbul\n"
       "Kadıköy\nŞişli\nİzmir\nKonak\nTrabzon\nOrtahisar\n"},
      {"the group going down, by its key",
       group +
           R"("sort": [{"field": "ilce", "descending": true}, {"field": "IL", "descending": true}], )" +
           detail,
       "Trabzon\nOrtahisar\nİzmir\nKonak\nİstanbul\nŞişli\nKadıköy\nısparta\nMerkez\nÇorum\n"
       "Merkez\nAnkara\nYenimahalle\nÇankaya\nAltındağ\n"},
      {"by bytes", group + R"("sort": [{"field": "IL", "collation": "binary"}], )" + detail,
       "Ankara\nAltındağ\nYenimahalle\nÇankaya\nTrabzon\nOrtahisar\nÇorum\nMerkez\nİstanbul\n"
       "Şişli\nKadıköy\nİzmir\nKonak\nısparta\nMerkez\n"},
  };
  for (const Case& test : cases) EXPECT_EQ(Run(test.keys), test.text) << test.what;
}

// SERMAYE is a Number field, so 9 comes before 10, which text order would turn round. The empty
// value of B stands last going up and first going down. F and G tie on 3: the first run settles it
// by UNVAN descending, G before F; the second has no further key, so the query order F, G remains.
TEST_F(SortFixture, NumbersSortByValueWithEmptyValuesLastGoingUpAndFirstGoingDown) {
  members.SetRows(kMembers);
  const std::string detail = R"("detail": {"height_um": 5000, "components": [)" + Field("UNVAN") +
                             "," + Field("SERMAYE", 60000) + "]}";
  EXPECT_EQ(
      Run(R"("sort": [{"field": "SERMAYE"}, {"field": "UNVAN", "descending": true}], )" + detail),
      "H 1\nI 2\nG 3\nF 3\nD 5\nE 7\nC 9\nA 10\nB\n");
  EXPECT_EQ(Run(R"("sort": [{"field": "SERMAYE", "descending": true}], )" + detail),
            "B\nA 10\nC 9\nE 7\nD 5\nF 3\nG 3\nI 2\nH 1\n");
}

// A partner is a person (first and last name) or an institution (its title).
TEST(VisibilityTest, ComponentsPrintByAFieldsValueAndPartsJoinWhenTheyHoldSomething) {
  // One row for each shape: a person with both names, an institution, and a person with a first
  // name only. "1004.0" is there to be compared as a number with the template's "1004".
  InMemoryDataViewFake partners{
      {{"ADI"}, {"SOYADI"}, {"KURUMUNVANI"}, {"KURUMNO", ValueKind::Number}},
      {{"Ayşe", "Öztürk", "", "1003"}, {"", "", "Ortak AŞ", "1004.0"}, {"Can", "", "", "7"}}};
  DBPipeline main{"Pip_Rapor", &partners};
  Report report;
  report.MainPipeline = &main;
  report.AddPipeline(&main);
  // A part whose reference is empty is left out whole, its brackets included, and the rest are
  // joined by a space: the third row gives "Can", not "Can ()". The second condition spells
  // pipeline and field in small letters and must still find them.
  report.LoadFromBytes(R"json({"kavrelin_template": 1, "detail": {"height_um": 5000, "components": [
    {"kind": "memo", "parts": ["{Pip_Rapor.ADI}", "{Pip_Rapor.SOYADI}", "({Pip_Rapor.KURUMUNVANI})"],
     "width_um": 60000, "height_um": 5000},
    {"kind": "label", "text": "kurum", "left_um": 70000, "width_um": 20000, "height_um": 5000,
     "visible_when": {"pipeline": "Pip_Rapor", "field": "KURUMUNVANI", "test": "not_empty"}},
    {"kind": "label", "text": "kişi", "left_um": 70000, "width_um": 20000, "height_um": 5000,
     "visible_when": {"pipeline": "pip_rapor", "field": "kurumunvani", "test": "empty"}},
    {"kind": "label", "text": "üye", "left_um": 100000, "width_um": 20000, "height_um": 5000,
     "visible_when": {"pipeline": "Pip_Rapor", "field": "KURUMNO", "test": "equals", "value": "1004"}},
    {"kind": "memo", "text": "{Pip_Rapor.ADI}", "top_um": 5000, "width_um": 60000, "height_um": 5000,
     "auto_height": true,
     "visible_when": {"pipeline": "Pip_Rapor", "field": "SOYADI", "test": "equals", "value": "x"}}]}})json");
  const render::Document document = report.Generate();
  ASSERT_EQ(document.pages.size(), 1u);
  EXPECT_EQ(document.pages[0].PlainText(), "Ayşe Öztürk kişi\n(Ortak AŞ) kurum üye\nCan kişi\n");
  // The hidden auto-height memo takes no room: the rows are 5 mm apart.
  EXPECT_EQ(document.pages[0].texts[3].top_um - document.pages[0].texts[0].top_um, 5000);
}

TEST(SortTemplateTest, NewKeysSurviveBothFormsAndFaultsSayWhere) {
  const std::string good = R"({"kavrelin_template": 1, "sort": [{"field": "IL"},
      {"field": "NO", "descending": true, "collation": "binary"}],
    "detail": {"height_um": 5000, "components": [
      {"kind": "memo", "parts": ["{Pip_Rapor.ADI}", "{Pip_Rapor.SOYADI}"], "separator": ", "},
      {"kind": "line", "visible_when": {"pipeline": "Pip_Rapor", "field": "NO", "test": "equals",
       "value": "3"}}]}})";
  // The text saved from the first load is the measure: the binary route must end in the same text.
  // The field checks below read a template loaded from that text, so a key dropped on saving shows
  // up.
  const std::string text = SaveTemplateText(LoadTemplate(good));
  EXPECT_EQ(SaveTemplateText(LoadTemplate(SaveTemplateBinary(LoadTemplate(good)))), text);
  const Template loaded = LoadTemplate(text);
  // sort is optional because a missing "sort" and an empty one mean different orders.
  ASSERT_TRUE(loaded.sort);
  ASSERT_EQ(loaded.sort->size(), 2u);
  EXPECT_TRUE((*loaded.sort)[1].descending);
  EXPECT_EQ((*loaded.sort)[1].collation, Collation::Binary);
  EXPECT_EQ(loaded.detail->components[0].separator, ", ");
  EXPECT_EQ(loaded.detail->components[1].visible_when->value, "3");

  // Wraps one component as the only one of the detail band, so its faults are reported under
  // template.detail.components[0].
  const auto detail = [](const std::string& component) {
    return R"({"kavrelin_template": 1, "detail": {"components": [)" + component + "]}}";
  };
  // The expected text is the JSON path of the fault, then what is wrong. A missing or unknown key
  // is reported at the object, a bad value at the key itself. An empty "value" counts as given, so
  // it is refused beside the test "empty".
  const struct {
    std::string text;
    const char* detail;
  } bad[] = {
      {R"({"kavrelin_template": 1, "sort": {"field": "IL"}})",
       "template.sort: an array is expected"},
      {R"({"kavrelin_template": 1, "sort": [{"field": "IL", "order": "up"}]})",
       "template.sort[0]: unknown key \"order\""},
      {R"({"kavrelin_template": 1, "sort": [{"collation": "turkish"}]})",
       "template.sort[0]: \"field\" is missing"},
      {R"({"kavrelin_template": 1, "sort": [{"field": "IL", "collation": "tr"}]})",
       "template.sort[0].collation: unknown value \"tr\""},
      {detail(R"({"kind": "label", "visible_when": {"pipeline": "P", "field": "F"}})"),
       "template.detail.components[0].visible_when: \"test\" is missing"},
      {detail(
           R"({"kind": "label", "visible_when": {"pipeline": "P", "field": "F", "test": "equals"}})"),
       "template.detail.components[0].visible_when: \"value\" is missing"},
      {detail(
           R"({"kind": "label", "visible_when": {"pipeline": "P", "field": "F", "test": "empty", "value": ""}})"),
       "template.detail.components[0].visible_when.value: only \"equals\" takes a value"},
      {detail(R"({"kind": "memo", "text": "a", "parts": ["b"]})"),
       "template.detail.components[0].parts: a memo has \"text\" or \"parts\", not both"},
      {detail(R"({"kind": "memo", "parts": []})"),
       "template.detail.components[0].parts: an array of texts is expected"},
      {detail(R"({"kind": "memo", "parts": ["{x."]})"),
       "template.detail.components[0].parts[0]: a brace reference is malformed"},
      {detail(R"({"kind": "memo", "text": "a", "separator": "-"})"),
       "template.detail.components[0].separator: only \"parts\" take a separator"},
      {detail(R"({"kind": "label", "parts": ["a"]})"),
       "template.detail.components[0]: unknown key \"parts\""},
  };
  for (const auto& test : bad) {
    try {
      LoadTemplate(test.text);
      ADD_FAILURE() << test.detail << ": loaded";
    } catch (const TemplateFormatError& error) {
      EXPECT_EQ(error.Detail(), test.detail);
    }
  }
}

}  // namespace
}  // namespace kavrelin::engine
