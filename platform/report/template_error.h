// The template loader's failures. Every one carries the engine's exact text
// ("Invalid Template Format", ...) as what(); Detail() says, for people
// writing templates by hand, what exactly was wrong.
#pragma once

#include <exception>
#include <string>

#include "platform/report/report_error.h"

namespace kavrelin::engine {

inline constexpr const char* kInvalidTemplateFormat = "Invalid Template Format";
inline constexpr const char* kErrorReadingTemplate = "Error reading template from database.";
inline constexpr const char* kRecordNotFound = "Record not found: ";
inline constexpr const char* kCannotStoreTemplate =
    "Cannot store a template to a field of this type.";

class TemplateFormatError : public ReportError {
 public:
  explicit TemplateFormatError(std::string detail)
      : ReportError(kInvalidTemplateFormat), detail_(std::move(detail)) {}
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

// An error's text for a log or a person: what(), and for a template error
// also its detail ("Invalid Template Format: template.detail.components[2].
// font.size_pt: must lie between 1 and 400").
inline std::string ErrorText(const std::exception& error) {
  const auto* format_error = dynamic_cast<const TemplateFormatError*>(&error);
  if (format_error == nullptr || format_error->Detail().empty()) return error.what();
  return std::string(error.what()) + ": " + format_error->Detail();
}

}  // namespace kavrelin::engine
