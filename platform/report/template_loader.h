// Loading and saving templates. The loader takes the stored bytes, tells the
// binary form (magic prefix) from the text form (JSON), parses within fixed
// limits of size and nesting, and checks the whole template. Any fault gives
// TemplateFormatError ("Invalid Template Format"); no input crashes, hangs
// or takes unbounded memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/report/template_model.h"

namespace kavrelin::engine {

inline constexpr std::size_t kMaxTemplateBytes = 8u << 20;  // 8 MiB
inline constexpr int kMaxTreeDepth = 64;

Template LoadTemplate(std::string_view bytes);
// The text form: indented JSON, UTF-8.
std::string SaveTemplateText(const Template& report_template);
// The binary form.
std::string SaveTemplateBinary(const Template& report_template);

}  // namespace kavrelin::engine
