// The layout pass's groups and band control: group headers and footers as
// the main pipeline's values change, headers reprinted on each page, groups
// and bands kept together, and a group footer that never starts a page
// alone. Each is built on checkpoints: layout goes back to a mark and lays
// the work out again from the top of a new page, which it does once only.
#include "platform/report/layout_pass.h"

namespace kavrelin::engine {

// A band that keeps together and broke across pages is laid out again
// from a new page, once.
void LayoutPass::PlaceBand(const Band& band, int left_offset_um) {
  if (!band.keep_together) return PlaceBandOnce(band, left_offset_um);
  const Checkpoint mark = Mark();
  PlaceBandOnce(band, left_offset_um);
  if (!BrokeAfter(mark)) return;
  Rollback(mark);
  NewPage();
  PlaceBandOnce(band, left_offset_um);
}

std::vector<std::string> LayoutPass::GroupValues() {
  std::vector<std::string> values;
  DataView& view = *request_.main_pipeline->View();
  for (const Group& group : template_.groups) {
    const int index = FieldIndex(request_.main_pipeline, group.field);
    values.push_back(index < 0 ? std::string() : view.FieldText(index));
  }
  return values;
}

LayoutPass::Checkpoint LayoutPass::Mark() const {
  const render::Page& page = document_.pages.back();
  Checkpoint mark{document_.pages.size(),
                  page.rects.size(),
                  page.images.size(),
                  page.codes.size(),
                  page.lines.size(),
                  page.texts.size(),
                  page_number_,
                  cursor_um_,
                  page_body_top_um_,
                  open_groups_,
                  totals_,
                  main_row_,
                  first_row_,
                  have_last_row_,
                  previous_row_,
                  previous_values_,
                  std::nullopt};
  if (request_.band_places) mark.band_places = request_.band_places->size();
  return mark;
}

// Back to a mark: the pages and shapes made since are dropped (the
// counting pass keeps one page only, whose content does not matter).
void LayoutPass::Rollback(const Checkpoint& mark) {
  if (keep_pages_) Truncate(document_.pages, mark.pages);
  if (keep_pages_ || page_number_ == mark.page_number) {
    render::Page& page = document_.pages.back();
    Truncate(page.rects, mark.rects);
    Truncate(page.images, mark.images);
    Truncate(page.codes, mark.codes);
    Truncate(page.lines, mark.lines);
    Truncate(page.texts, mark.texts);
  }
  if (request_.band_places) Truncate(*request_.band_places, mark.band_places);
  page_number_ = mark.page_number;
  cursor_um_ = mark.cursor_um;
  page_body_top_um_ = mark.page_body_top_um;
  open_groups_ = mark.open_groups;
  totals_ = mark.totals;
  first_row_ = mark.first_row;
  have_last_row_ = mark.have_last_row;
  previous_row_ = mark.previous_row;
  previous_values_ = mark.previous_values;
  resume_changed_ = mark.row_changed;
  if (main_row_ != mark.main_row) SeekMainRow(mark.main_row);
}

// A mark broke across pages although it started on a page that already
// held something: starting on a new page might have kept it whole.
bool LayoutPass::BrokeAfter(const Checkpoint& mark) const {
  return mark.page_number != page_number_ && mark.cursor_um > mark.page_body_top_um;
}

void LayoutPass::SeekMainRow(std::size_t row) {
  DataView& view = *request_.main_pipeline->View();
  view.First();
  for (std::size_t index = 0; index < row && !view.Eof(); ++index) view.Next();
  main_row_ = row;
}

// The footers of the groups from_level and inward would not fit below the
// cursor on a page that holds something.
bool LayoutPass::FootersWouldBreak(std::size_t from_level) {
  int height_um = 0;
  read_previous_row_ = true;
  for (std::size_t level = from_level; level < template_.groups.size(); ++level)
    if (template_.groups[level].footer)
      height_um += LayOutBand(*template_.groups[level].footer, *this, *request_.metrics).height_um;
  read_previous_row_ = false;
  return height_um > 0 && cursor_um_ + height_um > footer_top_um_ && cursor_um_ > page_body_top_um_;
}

void LayoutPass::GroupFooters(std::size_t from_level) {
  read_previous_row_ = true;
  for (std::size_t level = template_.groups.size(); level-- > from_level;) {
    open_groups_ = level + 1;  // a break inside a footer reprints its own header
    if (template_.groups[level].footer) PlaceBand(*template_.groups[level].footer, 0);
  }
  read_previous_row_ = false;
  open_groups_ = from_level;
}

// Closes the groups from from_level inward, which ended with the previous
// row. False when it has gone back instead, to lay a row out again from a
// new page: the last row, so that the footer does not start a page alone,
// or the first row of a group that should have kept together.
bool LayoutPass::CloseGroups(std::size_t from_level) {
  if (FootersWouldBreak(from_level) && last_row_start_.page_number == page_number_ &&
      last_row_start_.cursor_um > last_row_start_.page_body_top_um) {
    Rollback(last_row_start_);
    break_before_row_ = true;
    return false;
  }
  GroupFooters(from_level);
  for (std::size_t level = from_level; level < template_.groups.size(); ++level) {
    if (template_.groups[level].keep_together && BrokeAfter(group_starts_[level])) {
      Rollback(group_starts_[level]);
      break_before_row_ = true;
      return false;
    }
  }
  return true;
}

void LayoutPass::GroupHeaders(std::size_t from_level) {
  ResetAggregates(AggregateReset::Group, from_level);
  for (std::size_t level = from_level; level < template_.groups.size(); ++level) {
    open_groups_ = level;
    if (template_.groups[level].header) PlaceBand(*template_.groups[level].header, 0);
  }
  open_groups_ = template_.groups.size();
}

// The first group level whose value differs from the previous row's; the
// number of groups when none does.
std::size_t LayoutPass::ChangedLevel(const std::vector<std::string>& values) const {
  std::size_t level = 0;
  while (level < values.size() && values[level] == previous_values_[level]) ++level;
  return level;
}

void LayoutPass::RememberRow() {
  have_last_row_ = true;
  DataView& view = *request_.main_pipeline->View();
  const int count = view.FieldCount();
  previous_row_.resize(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index)
    previous_row_[static_cast<std::size_t>(index)] = view.FieldText(index);
}

void LayoutPass::RunDetails() {
  DBPipeline* main = request_.main_pipeline;
  if (!main || !main->View() || !main->View()->Active()) {
    if (template_.detail) PlaceBand(*template_.detail, 0);
    return;
  }
  DataView& view = *main->View();
  reading_.push_back(main);
  const std::size_t levels = template_.groups.size();
  group_starts_.assign(levels, Checkpoint());
  SeekMainRow(0);
  first_row_ = true;
  while (!(first_row_ && view.Eof())) {
    const bool at_end = view.Eof();
    const std::vector<std::string> values = at_end ? std::vector<std::string>() : GroupValues();
    // A row laid out again after going back has had its groups closed.
    const bool closed = resume_changed_.has_value();
    const std::size_t changed = closed       ? *resume_changed_
                                : first_row_ ? 0
                                : at_end     ? 0
                                             : ChangedLevel(values);
    resume_changed_.reset();
    if (!closed && !first_row_ && changed < levels && !CloseGroups(changed)) {
      progress_.WentBack(main_row_);
      continue;
    }
    if (at_end) break;
    const bool starts_groups = first_row_ || changed < levels;
    const bool group_page = starts_groups && !first_row_ && template_.groups[changed].new_page;
    if ((break_before_row_ || group_page) && cursor_um_ > page_body_top_um_) NewPage();
    break_before_row_ = false;
    if (levels > 0) {
      last_row_start_ = Mark();
      last_row_start_.row_changed = starts_groups ? changed : levels;
    }
    if (starts_groups) {
      for (std::size_t level = changed; level < levels; ++level)
        group_starts_[level] = last_row_start_;
      GroupHeaders(changed);
    }
    if (template_.detail) PlaceBand(*template_.detail, 0);
    Accumulate(main);
    if (levels > 0 || template_.summary) RememberRow();
    previous_values_ = values;
    first_row_ = false;
    view.Next();
    progress_.Reached(++main_row_);
  }
  reading_.pop_back();
}

}  // namespace kavrelin::engine
