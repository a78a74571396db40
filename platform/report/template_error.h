// The template loader's failures. Every one carries the engine's exact text
// ("Invalid Template Format", ...) as what(); Detail() says, for people
// writing templates by hand, what exactly was wrong.
#pragma once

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

}  // namespace kavrelin::engine
