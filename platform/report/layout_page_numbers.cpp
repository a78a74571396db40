// The layout pass's system variables: page number and count, "page N of
// M", print date and time. In a single pass the count is not known while
// pages are made; it is printed as a mark and filled in at the end.
#include <random>
#include <utility>

#include "platform/report/layout_pass.h"
#include "platform/report/name_match.h"
#include "platform/report/value_format.h"

namespace kavrelin::engine {
namespace {

constexpr const char* kDateFormat = "dd.mm.yyyy";
constexpr const char* kTimeFormat = "hh:nn";

std::string PageNofMText(const std::string& display_format, int page_number, int page_count) {
  return (display_format.empty() ? std::string("Page ") : display_format) +
         std::to_string(page_number) + " / " + std::to_string(page_count);
}

}  // namespace

bool LayoutPass::FillPageCounts(render::Document& document) const {
  if (count_in_memo_) return false;
  for (render::Page& page : document.pages)
    for (render::TextRun& run : page.texts) FillPageCounts(run.text);
  return true;
}

std::string LayoutPass::Variable(SystemVariableKind kind, const std::string& display_format) {
  if (known_page_count_ == kDeferredPageCount &&
      (kind == SystemVariableKind::PageCount || kind == SystemVariableKind::PageNofM))
    return DeferredCount(kind, display_format);
  return VariableText(kind, display_format);
}

std::string LayoutPass::VariableText(SystemVariableKind kind, const std::string& display_format) {
  switch (kind) {
    case SystemVariableKind::PageNumber:
      return std::to_string(page_number_);
    case SystemVariableKind::PageCount:
      return std::to_string(PageCount());
    case SystemVariableKind::PageNofM:
      return PageNofMText(display_format, page_number_, PageCount());
    case SystemVariableKind::PrintDate:
      return FormatDateTime(request_.print_time,
                            display_format.empty() ? kDateFormat : display_format);
    case SystemVariableKind::PrintTime:
      return FormatDateTime(request_.print_time,
                            display_format.empty() ? kTimeFormat : display_format);
    case SystemVariableKind::PrintDateTime:
      return FormatDateTime(request_.print_time, display_format.empty()
                                                     ? std::string(kDateFormat) + " " + kTimeFormat
                                                     : display_format);
  }
  return "";
}

std::string LayoutPass::NamedVariable(const std::string& name) {
  static const std::pair<const char*, SystemVariableKind> kNames[] = {
      {"PAGE", SystemVariableKind::PageNumber},
      {"PAGES", SystemVariableKind::PageCount},
      {"PAGEOFPAGES", SystemVariableKind::PageNofM},
      {"DATE", SystemVariableKind::PrintDate},
      {"TIME", SystemVariableKind::PrintTime},
      {"DATETIME", SystemVariableKind::PrintDateTime}};
  for (const auto& [variable_name, kind] : kNames) {
    if (!SameName(name, variable_name)) continue;
    if (kind == SystemVariableKind::PageCount || kind == SystemVariableKind::PageNofM)
      count_in_memo_ = true;
    return VariableText(kind, "");
  }
  return "";
}

// A mark in the text for the count to replace: a control character, a
// nonce of the pass (so that no data can pass for a mark) and the index
// into deferred_, ended by another control character.
std::string LayoutPass::DeferredCount(SystemVariableKind kind, const std::string& display_format) {
  if (deferred_mark_.empty()) {
    std::random_device random;
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
    // about a literal followed by operator+.
    deferred_mark_.assign(1, '\x01');
    deferred_mark_.append(std::to_string(random())).append(std::to_string(random()));
    deferred_mark_.push_back(':');
  }
  deferred_.push_back({kind, display_format, page_number_});
  std::string mark = deferred_mark_;
  mark.append(std::to_string(deferred_.size() - 1)).push_back('\x02');
  return mark;
}

void LayoutPass::FillPageCounts(std::string& text) const {
  std::size_t at = 0;
  while (!deferred_mark_.empty() && (at = text.find(deferred_mark_, at)) != std::string::npos) {
    const std::size_t number_at = at + deferred_mark_.size();
    const std::size_t end = text.find('\x02', number_at);
    if (end == std::string::npos) return;
    const DeferredText& deferred = deferred_[std::stoul(text.substr(number_at, end - number_at))];
    const std::string value =
        deferred.kind == SystemVariableKind::PageCount
            ? std::to_string(page_number_)
            : PageNofMText(deferred.display_format, deferred.page_number, page_number_);
    text.replace(at, end + 1 - at, value);
    at += value.size();
  }
}

}  // namespace kavrelin::engine
