// The layout pass's aggregates: which rows each one counts (those whose
// band has been placed, on the page they land on) and when it starts again
// (group, page, report, or each printing of its sub-report).
#include "platform/report/layout_pass.h"

namespace kavrelin::engine {

std::string LayoutPass::AggregateValue(const Component& component) {
  const auto found = aggregate_index_.find(&component);
  return found == aggregate_index_.end() ? "" : totals_[found->second].Text(component);
}

// The aggregates of a band and of the footers of its sub-reports, at any depth.
void LayoutPass::AddAggregates(const Band* band, std::size_t group_level,
                               const SubReport* sub_report) {
  if (!band) return;
  for (const Component& component : band->components) {
    if (const SubReport* inner = component.sub_report.get()) {
      for (const Band* part : {inner->header.get(), inner->detail.get()})
        AddAggregates(part, group_level);
      AddAggregates(inner->footer.get(), group_level, inner);
    }
    if (component.kind != ComponentKind::Aggregate) continue;
    aggregate_index_.emplace(&component, slots_.size());
    slots_.push_back({&component, Pipeline(component.pipeline), group_level, sub_report});
    totals_.emplace_back();
  }
}

void LayoutPass::ResetSubReportAggregates(const SubReport& sub_report) {
  for (std::size_t slot = 0; slot < slots_.size(); ++slot)
    if (slots_[slot].sub_report == &sub_report) totals_[slot] = Accumulator();
}

// Adds the current row of a pipeline whose row has just been printed.
void LayoutPass::Accumulate(DBPipeline* pipeline) {
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    if (slots_[slot].pipeline != pipeline || !pipeline->View()) continue;
    const Component& component = *slots_[slot].component;
    Accumulator& total = totals_[slot];
    if (component.field.empty()) {
      total.AddRow();
      continue;
    }
    const int index = FieldIndex(pipeline, component.field);
    DataView& view = *pipeline->View();
    if (index >= 0 && !view.FieldIsNull(index))
      total.AddValue(view.FieldText(index), component.function);
  }
}

void LayoutPass::ResetAggregates(AggregateReset reset, std::size_t from_level) {
  for (std::size_t slot = 0; slot < slots_.size(); ++slot)
    if (slots_[slot].component->reset == reset && slots_[slot].group_level >= from_level)
      totals_[slot] = Accumulator();
}

}  // namespace kavrelin::engine
