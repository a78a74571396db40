// The template's tree form: the JSON document of docs/template-format.md,
// which both stored forms (JSON text, CBOR binary) carry. FromJson checks
// the whole tree: unknown keys and kinds, wrong types, sizes outside their
// limits.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/template_model.h"

namespace kavrelin::engine {

// Limits on what a template may say. Anything beyond is refused.
inline constexpr int kMaxLengthUm = 2000000;   // 2 m: any coordinate or size
inline constexpr int kMinPageSideUm = 10000;   // 1 cm
inline constexpr int kMaxFontTenthsPt = 4000;  // 400 pt
inline constexpr std::size_t kMaxTextBytes = 65536;
inline constexpr std::size_t kMaxComponents = 10000;
inline constexpr std::size_t kMaxGroups = 32;
inline constexpr int kMaxSubReportDepth = 8;
inline constexpr std::size_t kMaxLinks = 8;  // link fields of one sub-report
inline constexpr std::size_t kMaxSortKeys = 16;
inline constexpr int kTemplateFormatVersion = 1;
// A stored picture's key: as the store's key column takes it (VARCHAR2(30)),
// of ASCII letters, digits, '_', '-' and '.', so it reads the same through
// every driver's code page.
inline constexpr std::size_t kMaxImageKeyLength = 30;

// Throws TemplateFormatError.
Template TemplateFromJson(const nlohmann::json& document);
nlohmann::json TemplateToJson(const Template& report_template);

}  // namespace kavrelin::engine
