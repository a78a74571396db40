// The layout pass's sub-reports: their bands flow across pages over their
// own pipeline, and a linked one prints only the detail rows that match the
// master's current row.
#include <algorithm>
#include <utility>

#include "platform/report/layout_pass.h"

namespace kavrelin::engine {

// The text of a field of the row a pipeline stands on: for the main
// pipeline in a footer or the summary, the row they read.
std::string LayoutPass::RawValue(DBPipeline* pipeline, const std::string& field) {
  if (!pipeline || !pipeline->View()) return "";
  const int index = FieldIndex(pipeline, field);
  if (index < 0) return "";
  if (pipeline == request_.main_pipeline && read_previous_row_) {
    const auto slot = static_cast<std::size_t>(index);
    return slot < previous_row_.size() ? previous_row_[slot] : "";
  }
  DataView& view = *pipeline->View();
  return view.Active() && !view.Eof() ? view.FieldText(index) : "";
}

std::string LayoutPass::RawFieldValue(const std::string& pipeline_name, const std::string& field) {
  return RawValue(Pipeline(pipeline_name), field);
}

// The master of a linked sub-report: the pipeline it names, or the one
// whose rows the enclosing band follows (the main pipeline outside any).
DBPipeline* LayoutPass::MasterOf(const SubReport& sub_report) {
  if (!sub_report.master_pipeline.empty()) return Pipeline(sub_report.master_pipeline);
  return reading_.empty() ? request_.main_pipeline : reading_.back();
}

// The master's values for each link; false when a detail row can match
// none (a master value that is empty, or a link field that is missing).
bool LayoutPass::LinkValues(const SubReport& sub_report, DBPipeline* detail,
                            std::vector<LinkValue>& values) {
  DBPipeline* master = MasterOf(sub_report);
  for (const SubReportLink& link : sub_report.links) {
    LinkValue value{FieldIndex(detail, link.detail_field), RawValue(master, link.master_field),
                    std::nullopt};
    if (value.detail_index < 0 || value.value.empty()) return false;
    value.number = Decimal::Parse(value.value);
    values.push_back(std::move(value));
  }
  return true;
}

// Numbers match by value (1003 and 1003.0 are one), other texts exactly.
bool LayoutPass::Matches(DataView& view, const std::vector<LinkValue>& values) {
  for (const LinkValue& link : values) {
    const std::string text = view.FieldText(link.detail_index);
    if (text == link.value) continue;
    const std::optional<Decimal> number = link.number ? Decimal::Parse(text) : std::nullopt;
    if (!number || !(*number == *link.number)) return false;
  }
  return true;
}

void LayoutPass::SkipToMatch(DataView& view, const std::vector<LinkValue>& values) {
  while (!view.Eof() && !Matches(view, values)) view.Next();
}

// A sub-report over a pipeline that is already being read (the main one,
// or an enclosing sub-report's) would restart that reading for ever; it
// prints nothing instead. A linked one first asks its view to run again
// for the master's value, so a dataset bound to one member can follow a
// list of members.
void LayoutPass::RunSubReport(const SubReport& sub_report, int left_offset_um) {
  DBPipeline* pipeline = Pipeline(sub_report.pipeline);
  if (!pipeline || !pipeline->View() || !pipeline->View()->Active()) return;
  if (std::find(reading_.begin(), reading_.end(), pipeline) != reading_.end()) return;
  DataView& view = *pipeline->View();
  std::vector<LinkValue> links;
  if (!sub_report.links.empty()) {
    if (!LinkValues(sub_report, pipeline, links)) return;
    if (links.size() == 1) view.OpenForLink(sub_report.links[0].detail_field, links[0].value);
    if (!view.Active()) return;
  }
  view.First();
  SkipToMatch(view, links);
  if (view.Eof()) return;  // no rows: the sub-report prints nothing
  ResetSubReportAggregates(sub_report);
  reading_.push_back(pipeline);
  if (sub_report.header) PlaceBand(*sub_report.header, left_offset_um);
  for (; !view.Eof(); view.Next(), SkipToMatch(view, links)) {
    if (sub_report.detail) PlaceBand(*sub_report.detail, left_offset_um);
    Accumulate(pipeline);
  }
  view.First();  // footers read the first row, as bands outside do
  SkipToMatch(view, links);
  if (sub_report.footer) PlaceBand(*sub_report.footer, left_offset_um);
  reading_.pop_back();
}

}  // namespace kavrelin::engine
