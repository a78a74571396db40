// Loading and saving templates. The loader takes the stored bytes, tells the
// binary form (magic prefix) from the text form (JSON), parses within fixed
// limits of size and nesting, and checks the whole template. Any fault gives
// TemplateFormatError ("Invalid Template Format"); no input crashes, hangs
// or takes unbounded memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/report/template_model.h"

namespace kavrelin::engine {

inline constexpr std::size_t kMaxTemplateBytes = 8u << 20;  // 8 MiB
inline constexpr int kMaxTreeDepth = 64;

Template LoadTemplate(std::string_view bytes);
// LoadTemplate, shared: the process keeps the last few templates it loaded
// (at most kCachedTemplates, of kCachedTemplateBytes in all), found again by
// their bytes, so a batch that prints one item for every member parses its
// template once. Bytes that do not load are not kept. Thread-safe.
inline constexpr std::size_t kCachedTemplates = 8;
inline constexpr std::size_t kCachedTemplateBytes = 16u << 20;
std::shared_ptr<const Template> LoadSharedTemplate(std::string_view bytes);
// The text form: indented JSON, UTF-8.
std::string SaveTemplateText(const Template& report_template);
// The binary form.
std::string SaveTemplateBinary(const Template& report_template);

}  // namespace kavrelin::engine
