#include "platform/report/layout_engine.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <utility>

#include "platform/report/aggregate.h"
#include "platform/report/band_layout.h"
#include "platform/report/decimal.h"
#include "platform/report/name_match.h"
#include "platform/report/value_format.h"

namespace kavrelin::engine {
namespace {

constexpr const char* kDateFormat = "dd.mm.yyyy";
constexpr int kMaxCountingPasses = 3;
// A known page count of this value defers it: see LayoutPass::FillPageCounts.
constexpr int kDeferredPageCount = -1;
constexpr const char* kTimeFormat = "hh:nn";

std::string PageNofMText(const std::string& display_format, int page_number, int page_count) {
  return (display_format.empty() ? std::string("Page ") : display_format) +
         std::to_string(page_number) + " / " + std::to_string(page_count);
}

// One pass over the data, producing pages.
class LayoutPass final : public ValueSource {
 public:
  // With keep_pages off only the page count is wanted: each page is dropped
  // when the next one starts, so the counting pass holds one page at a time.
  // With kDeferredPageCount the count is filled in after the pass where it
  // can be (FillPageCounts).
  LayoutPass(const LayoutRequest& request, int known_page_count, bool keep_pages)
      : request_(request),
        template_(*request.report_template),
        known_page_count_(known_page_count),
        keep_pages_(keep_pages) {
    const PageSetup& page = template_.page;
    body_top_um_ = page.margin_top_um;
    footer_top_um_ = page.PageHeightUm() - page.margin_bottom_um -
                     (template_.page_footer ? template_.page_footer->height_um : 0);
    for (std::size_t level = 0; level < template_.groups.size(); ++level) {
      AddAggregates(template_.groups[level].header.get(), level);
      AddAggregates(template_.groups[level].footer.get(), level);
    }
    for (const Band* band : {template_.title.get(), template_.detail.get(), template_.summary.get(),
                             template_.page_footer.get()})
      AddAggregates(band, 0);
  }

  int PagesMade() const { return page_number_; }

  // After a pass with kDeferredPageCount: puts the page count into the page
  // count variables printed, and true. A system variable prints on one line
  // and its text never moves anything else, so the result is the document a
  // pass with the count known would have made; a memo that names the count
  // may wrap differently with it, and then false: the pass is to be made
  // again with the count (the pass counted as a counting pass does).
  bool FillPageCounts(render::Document& document) const {
    if (count_in_memo_) return false;
    for (render::Page& page : document.pages)
      for (render::TextRun& run : page.texts) FillPageCounts(run.text);
    return true;
  }

  render::Document Run() {
    RewindPipelines();
    StartPage();
    if (template_.title) PlaceBand(*template_.title, 0);
    RunDetails();
    if (template_.summary) {
      // The rows are read to their end; the summary reads the last of them.
      read_previous_row_ = have_last_row_;
      PlaceBand(*template_.summary, 0);
      read_previous_row_ = false;
    }
    FinishPage();
    document_.title = request_.title;
    return std::move(document_);
  }

  std::string FieldValue(const std::string& pipeline_name, const std::string& field,
                         const std::string& display_format) override {
    DBPipeline* pipeline = Pipeline(pipeline_name);
    if (!pipeline || !pipeline->View()) return "";
    DataView& view = *pipeline->View();
    const int index = FieldIndex(pipeline, field);
    if (index < 0) return "";
    if (pipeline == request_.main_pipeline && read_previous_row_) {
      const std::size_t slot = static_cast<std::size_t>(index);
      return slot < previous_row_.size()
                 ? FormatValue(previous_row_[slot], view.FieldKind(index), display_format)
                 : "";
    }
    if (!view.Active() || view.Eof()) return "";
    return FormatValue(view.FieldText(index), view.FieldKind(index), display_format);
  }

  std::string Variable(SystemVariableKind kind, const std::string& display_format) override {
    if (known_page_count_ == kDeferredPageCount &&
        (kind == SystemVariableKind::PageCount || kind == SystemVariableKind::PageNofM))
      return DeferredCount(kind, display_format);
    return VariableText(kind, display_format);
  }

  std::string VariableText(SystemVariableKind kind, const std::string& display_format) {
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
        return FormatDateTime(
            request_.print_time,
            display_format.empty() ? std::string(kDateFormat) + " " + kTimeFormat : display_format);
    }
    return "";
  }

  std::string AggregateValue(const Component& component) override {
    const auto found = aggregate_index_.find(&component);
    return found == aggregate_index_.end() ? "" : totals_[found->second].Text(component);
  }

  std::string NamedVariable(const std::string& name) override {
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

 private:
  // A page count variable printed before the count is known.
  struct DeferredText {
    SystemVariableKind kind;
    std::string display_format;
    int page_number;
  };

  // A mark in the text for the count to replace: a control character, a
  // nonce of the pass (so that no data can pass for a mark) and the index
  // into deferred_, ended by another control character.
  std::string DeferredCount(SystemVariableKind kind, const std::string& display_format) {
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

  void FillPageCounts(std::string& text) const {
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

  struct AggregateSlot {
    const Component* component;
    DBPipeline* pipeline;
    std::size_t group_level;      // the group whose footer holds it
    const SubReport* sub_report;  // the sub-report whose footer holds it, or null
  };

  // The aggregates of a band and of the footers of its sub-reports, at any depth.
  void AddAggregates(const Band* band, std::size_t group_level,
                     const SubReport* sub_report = nullptr) {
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

  void ResetSubReportAggregates(const SubReport& sub_report) {
    for (std::size_t slot = 0; slot < slots_.size(); ++slot)
      if (slots_[slot].sub_report == &sub_report) totals_[slot] = Accumulator();
  }

  // Adds the current row of a pipeline whose row has just been printed.
  void Accumulate(DBPipeline* pipeline) {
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

  void ResetAggregates(AggregateReset reset, std::size_t from_level) {
    for (std::size_t slot = 0; slot < slots_.size(); ++slot)
      if (slots_[slot].component->reset == reset && slots_[slot].group_level >= from_level)
        totals_[slot] = Accumulator();
  }

  int PageCount() const { return known_page_count_ > 0 ? known_page_count_ : page_number_; }

  // Names as the template spells them, looked up once.
  DBPipeline* Pipeline(const std::string& name) {
    auto found = pipelines_.find(name);
    if (found != pipelines_.end()) return found->second;
    return pipelines_.emplace(name, request_.find_pipeline(name)).first->second;
  }

  int FieldIndex(DBPipeline* pipeline, const std::string& field) {
    const auto key = std::make_pair(pipeline, field);
    auto found = field_indexes_.find(key);
    if (found != field_indexes_.end()) return found->second;
    const int index = pipeline->FieldIndex(field);
    field_indexes_.emplace(key, index);
    return index;
  }

  void RewindPipelines() {
    for (const std::string& name : UsedPipelines(template_)) {
      DBPipeline* pipeline = request_.find_pipeline(name);
      if (pipeline && pipeline->View() && pipeline->View()->Active()) pipeline->View()->First();
    }
  }

  void StartPage() {
    render::Page page;
    page.width_um = template_.page.PageWidthUm();
    page.height_um = template_.page.PageHeightUm();
    if (!keep_pages_ && !document_.pages.empty())
      document_.pages.back() = std::move(page);
    else
      document_.pages.push_back(std::move(page));
    ++page_number_;
    ResetAggregates(AggregateReset::Page, 0);
    cursor_um_ = body_top_um_;
    if (template_.page_header) {
      BandImage image = LayOutBand(*template_.page_header, *this, *request_.metrics);
      const int height_um = image.height_um;
      PlaceImage(std::move(image), template_.page.margin_left_um, cursor_um_,
                 document_.pages.back());
      cursor_um_ += height_um;
    }
    ReprintGroupHeaders();
    page_body_top_um_ = cursor_um_;
  }

  // The headers of the open groups that reprint on each page, outermost
  // first, below the page header. Their sub-reports are not repeated.
  void ReprintGroupHeaders() {
    for (std::size_t level = 0; level < open_groups_; ++level) {
      const Group& group = template_.groups[level];
      if (!group.reprint_header || !group.header) continue;
      BandImage image = LayOutBand(*group.header, *this, *request_.metrics);
      const int height_um = image.height_um;
      PlaceImage(std::move(image), template_.page.margin_left_um, cursor_um_,
                 document_.pages.back());
      cursor_um_ += height_um;
    }
  }

  void FinishPage() {
    if (!template_.page_footer) return;
    PlaceImage(LayOutBand(*template_.page_footer, *this, *request_.metrics),
               template_.page.margin_left_um, footer_top_um_, document_.pages.back());
  }

  void NewPage() {
    FinishPage();
    StartPage();
  }

  // Makes room for height below the cursor: a new page unless the page is
  // still empty (a band taller than a whole page is placed and cut off
  // rather than pushed on forever).
  void EnsureRoom(int height_um) {
    if (cursor_um_ + height_um > footer_top_um_ && cursor_um_ > page_body_top_um_) NewPage();
  }

  // A band that keeps together and broke across pages is laid out again
  // from a new page, once.
  void PlaceBand(const Band& band, int left_offset_um) {
    if (!band.keep_together) return PlaceBandOnce(band, left_offset_um);
    const Checkpoint mark = Mark();
    PlaceBandOnce(band, left_offset_um);
    if (!BrokeAfter(mark)) return;
    Rollback(mark);
    NewPage();
    PlaceBandOnce(band, left_offset_um);
  }

  void PlaceBandOnce(const Band& band, int left_offset_um) {
    BandImage image = LayOutBand(band, *this, *request_.metrics);
    const int band_height = image.height_um;
    EnsureRoom(band_height);
    const int band_top = cursor_um_;
    const int band_page = page_number_;
    PlaceImage(std::move(image), template_.page.margin_left_um + left_offset_um, band_top,
               document_.pages.back());
    std::vector<const Component*> sub_reports;
    for (const Component& component : band.components)
      if (component.kind == ComponentKind::SubReport && component.sub_report)
        sub_reports.push_back(&component);
    if (sub_reports.empty()) {
      cursor_um_ = band_top + band_height;
      return;
    }
    std::stable_sort(sub_reports.begin(), sub_reports.end(),
                     [](const Component* a, const Component* b) { return a->top_um < b->top_um; });
    cursor_um_ = band_top;
    for (const Component* component : sub_reports) {
      if (page_number_ == band_page)
        cursor_um_ = std::max(cursor_um_, band_top + component->top_um);
      RunSubReport(*component->sub_report, left_offset_um + component->left_um);
    }
    if (page_number_ == band_page) cursor_um_ = std::max(cursor_um_, band_top + band_height);
  }

  // The text of a field of the row a pipeline stands on: for the main
  // pipeline in a footer or the summary, the row they read.
  std::string RawValue(DBPipeline* pipeline, const std::string& field) {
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

  // The master of a linked sub-report: the pipeline it names, or the one
  // whose rows the enclosing band follows (the main pipeline outside any).
  DBPipeline* MasterOf(const SubReport& sub_report) {
    if (!sub_report.master_pipeline.empty()) return Pipeline(sub_report.master_pipeline);
    return reading_.empty() ? request_.main_pipeline : reading_.back();
  }

  struct LinkValue {
    int detail_index;
    std::string value;
    std::optional<Decimal> number;
  };

  // The master's values for each link; false when a detail row can match
  // none (a master value that is empty, or a link field that is missing).
  bool LinkValues(const SubReport& sub_report, DBPipeline* detail, std::vector<LinkValue>& values) {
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
  static bool Matches(DataView& view, const std::vector<LinkValue>& values) {
    for (const LinkValue& link : values) {
      const std::string text = view.FieldText(link.detail_index);
      if (text == link.value) continue;
      const std::optional<Decimal> number = link.number ? Decimal::Parse(text) : std::nullopt;
      if (!number || !(*number == *link.number)) return false;
    }
    return true;
  }

  static void SkipToMatch(DataView& view, const std::vector<LinkValue>& values) {
    while (!view.Eof() && !Matches(view, values)) view.Next();
  }

  // A sub-report over a pipeline that is already being read (the main one,
  // or an enclosing sub-report's) would restart that reading for ever; it
  // prints nothing instead. A linked one first asks its view to run again
  // for the master's value, so a dataset bound to one member can follow a
  // list of members.
  void RunSubReport(const SubReport& sub_report, int left_offset_um) {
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

  std::vector<std::string> GroupValues() {
    std::vector<std::string> values;
    DataView& view = *request_.main_pipeline->View();
    for (const Group& group : template_.groups) {
      const int index = FieldIndex(request_.main_pipeline, group.field);
      values.push_back(index < 0 ? std::string() : view.FieldText(index));
    }
    return values;
  }

  // Where layout stood, for going back when a group or a band that should
  // keep together broke, or a group footer would start a page alone.
  struct Checkpoint {
    std::size_t pages = 0;
    std::size_t rects = 0, lines = 0, texts = 0;  // on the last page
    int page_number = 0;
    int cursor_um = 0;
    int page_body_top_um = 0;
    std::size_t open_groups = 0;
    std::vector<Accumulator> totals;
    std::size_t main_row = 0;
    bool first_row = true;
    bool have_last_row = false;
    std::vector<std::string> previous_row;
    std::vector<std::string> previous_values;
    // For the mark at a row's start: the group level that starts there (the
    // groups before it are closed already), or the number of groups.
    std::optional<std::size_t> row_changed;
  };

  Checkpoint Mark() const {
    const render::Page& page = document_.pages.back();
    return {document_.pages.size(),
            page.rects.size(),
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
  }

  template <typename Shapes>
  static void Truncate(Shapes& shapes, std::size_t size) {
    if (shapes.size() > size)
      shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(size), shapes.end());
  }

  // Back to a mark: the pages and shapes made since are dropped (the
  // counting pass keeps one page only, whose content does not matter).
  void Rollback(const Checkpoint& mark) {
    if (keep_pages_) Truncate(document_.pages, mark.pages);
    if (keep_pages_ || page_number_ == mark.page_number) {
      render::Page& page = document_.pages.back();
      Truncate(page.rects, mark.rects);
      Truncate(page.lines, mark.lines);
      Truncate(page.texts, mark.texts);
    }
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
  bool BrokeAfter(const Checkpoint& mark) const {
    return mark.page_number != page_number_ && mark.cursor_um > mark.page_body_top_um;
  }

  void SeekMainRow(std::size_t row) {
    DataView& view = *request_.main_pipeline->View();
    view.First();
    for (std::size_t index = 0; index < row && !view.Eof(); ++index) view.Next();
    main_row_ = row;
  }

  // The footers of the groups from_level and inward would not fit below the
  // cursor on a page that holds something.
  bool FootersWouldBreak(std::size_t from_level) {
    int height_um = 0;
    read_previous_row_ = true;
    for (std::size_t level = from_level; level < template_.groups.size(); ++level)
      if (template_.groups[level].footer)
        height_um +=
            LayOutBand(*template_.groups[level].footer, *this, *request_.metrics).height_um;
    read_previous_row_ = false;
    return height_um > 0 && cursor_um_ + height_um > footer_top_um_ &&
           cursor_um_ > page_body_top_um_;
  }

  void GroupFooters(std::size_t from_level) {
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
  bool CloseGroups(std::size_t from_level) {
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

  void GroupHeaders(std::size_t from_level) {
    ResetAggregates(AggregateReset::Group, from_level);
    for (std::size_t level = from_level; level < template_.groups.size(); ++level) {
      open_groups_ = level;
      if (template_.groups[level].header) PlaceBand(*template_.groups[level].header, 0);
    }
    open_groups_ = template_.groups.size();
  }

  // The first group level whose value differs from the previous row's; the
  // number of groups when none does.
  std::size_t ChangedLevel(const std::vector<std::string>& values) const {
    std::size_t level = 0;
    while (level < values.size() && values[level] == previous_values_[level]) ++level;
    return level;
  }

  void RememberRow() {
    have_last_row_ = true;
    DataView& view = *request_.main_pipeline->View();
    const int count = view.FieldCount();
    previous_row_.resize(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index)
      previous_row_[static_cast<std::size_t>(index)] = view.FieldText(index);
  }

  void RunDetails() {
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
      if (!closed && !first_row_ && changed < levels && !CloseGroups(changed)) continue;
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
      ++main_row_;
    }
    reading_.pop_back();
  }

  const LayoutRequest& request_;
  const Template& template_;
  const int known_page_count_;
  const bool keep_pages_;
  render::Document document_;
  int page_number_ = 0;
  int cursor_um_ = 0;
  int body_top_um_ = 0;
  int page_body_top_um_ = 0;
  int footer_top_um_ = 0;
  bool read_previous_row_ = false;
  bool have_last_row_ = false;
  std::vector<std::string> previous_row_;
  std::map<std::pair<DBPipeline*, std::string>, int> field_indexes_;
  std::map<std::string, DBPipeline*> pipelines_;
  std::vector<DBPipeline*> reading_;  // pipelines whose rows are being walked
  std::vector<AggregateSlot> slots_;
  std::vector<Accumulator> totals_;  // one per slot
  std::map<const Component*, std::size_t> aggregate_index_;
  // The main pipeline's rows: which one is current, and the group state.
  std::size_t main_row_ = 0;
  bool first_row_ = true;
  std::vector<std::string> previous_values_;
  std::size_t open_groups_ = 0;  // groups whose header has printed and footer not yet
  bool break_before_row_ = false;
  std::optional<std::size_t> resume_changed_;
  Checkpoint last_row_start_;
  std::vector<Checkpoint> group_starts_;
  std::vector<DeferredText> deferred_;
  std::string deferred_mark_;
  bool count_in_memo_ = false;
};

}  // namespace

render::Document LayOutReport(const LayoutRequest& request) {
  if (!request.two_pass) return LayoutPass(request, 0, true).Run();
  // One pass, the page count filled in afterwards; where that cannot be
  // exact the pass has counted the pages, as a counting pass would.
  LayoutPass first(request, kDeferredPageCount, true);
  render::Document document = first.Run();
  if (first.FillPageCounts(document)) return document;
  document = render::Document{};
  // Printing the page count can itself change it (a longer number wraps a
  // line); then the pass is repeated with the new count, a few times at most.
  int page_count = first.PagesMade();
  for (int attempt = 0; attempt < kMaxCountingPasses; ++attempt) {
    document = LayoutPass(request, page_count, true).Run();
    if (static_cast<int>(document.pages.size()) == page_count) break;
    page_count = static_cast<int>(document.pages.size());
  }
  return document;
}

}  // namespace kavrelin::engine
