// The font check: every font a template names must be in the catalogue of
// fonts that ship with the library (platform/render/font_catalog.h), in the
// style it asks for. The template tools (check, import, preview) refuse a
// template with any other; the loader itself accepts it, so templates
// already stored keep printing.
#pragma once

#include <string>
#include <vector>

#include "platform/report/template_model.h"

namespace kavrelin::engine {

// One text per component whose font is not available, with its place and
// the fonts there are, e.g. "template.detail.components[2].font: no font
// \"Arial\"; the fonts are DejaVu Sans (regular, bold, italic, bold
// italic), ...". Empty when every font is available.
std::vector<std::string> FontProblems(const Template& report_template);

}  // namespace kavrelin::engine
