/*
 * Checks that a template's fonts are held against the font catalogue when it is loaded, without
 * laying out a report. A font that is not there comes back as a message with its place in the
 * template, and a good one gives an empty list. Whether a family has a style is tried on the
 * catalogue's own functions.
 */
#include "platform/report/font_check.h"

#include <gtest/gtest.h>

#include "platform/render/font_catalog.h"
#include "platform/report/template_loader.h"

namespace kavrelin::engine {
namespace {

// Takes the font as a JSON object and puts it inside a sub-report's detail, so the search must go
// down through nested bands. The labels name no font, which leaves one possible problem.
std::vector<std::string> ProblemsOf(const std::string& font) {
  return FontProblems(LoadTemplate(
      R"({"kavrelin_template": 1, "title": {"components": [{"kind": "label", "text": "a"}]},
          "summary": {"components": [{"kind": "subreport", "pipeline": "adresler", "detail":
            {"components": [{"kind": "label", "text": "b"}, {"kind": "field", "pipeline": "adresler",
              "field": "ILADI", "font": )" +
      font + "}]}}]}}"));
}

TEST(FontCheckTest, FontsOutsideTheCatalogueAreNamedWithTheirPlace) {
  EXPECT_TRUE(ProblemsOf(R"({"family": "DejaVu Serif", "bold": true, "italic": true})").empty());
  // Family names match whatever their case.
  EXPECT_TRUE(ProblemsOf(R"({"family": "dejavu sans mono"})").empty());
  const std::vector<std::string> problems = ProblemsOf(R"({"family": "Arial", "bold": true})");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0],
            "template.summary.components[0].detail.components[1].font: no font \"Arial\"; the "
            "fonts are DejaVu Sans (regular, bold, italic, bold italic), DejaVu Serif (regular, "
            "bold, italic, bold italic), DejaVu Sans Mono (regular, bold, italic, bold italic)");
}

TEST(FontCheckTest, AStyleTheFamilyLacksIsRefused) {
  // Made by hand, since each family in the catalogue has all four styles.
  const render::CatalogFamily regular_only{"Only Regular", true, false, false, false};
  render::Font font;
  font.family = "Only Regular";
  EXPECT_TRUE(render::HasStyle(regular_only, font));
  font.italic = true;
  EXPECT_FALSE(render::HasStyle(regular_only, font));
  EXPECT_EQ(render::StyleName(true, true), "bold italic");
}

}  // namespace
}  // namespace kavrelin::engine
