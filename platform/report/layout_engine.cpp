#include "platform/report/layout_engine.h"

#include <algorithm>
#include <utility>

#include "platform/report/layout_pass.h"
#include "platform/report/name_match.h"
#include "platform/report/sorted_view.h"
#include "platform/report/value_format.h"

namespace kavrelin::engine {
namespace {

constexpr int kMaxCountingPasses = 3;

}  // namespace

LayoutPass::LayoutPass(const LayoutRequest& request, int known_page_count, bool keep_pages)
    : request_(request),
      template_(*request.report_template),
      known_page_count_(known_page_count),
      keep_pages_(keep_pages),
      progress_(2 * (request.report_template->groups.size() + 1)) {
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
  // Each pass says where its own bands printed.
  if (request.band_places) request.band_places->clear();
}

render::Document LayoutPass::Run() {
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
  document_.pdf_profile = template_.pdf_profile;
  return std::move(document_);
}

std::string LayoutPass::FieldValue(const std::string& pipeline_name, const std::string& field,
                                   const std::string& display_format) {
  DBPipeline* pipeline = Pipeline(pipeline_name);
  if (!pipeline || !pipeline->View()) return "";
  return FieldValueAt(pipeline, FieldIndex(pipeline, field), display_format);
}

std::string LayoutPass::ComponentFieldValue(const Component& component) {
  ComponentField& field = component_fields_[&component];
  if (!field.pipeline) field.pipeline = Pipeline(component.pipeline);
  if (!field.pipeline || !field.pipeline->View()) return "";
  if (!field.indexed) {
    field.index = FieldIndex(field.pipeline, component.field);
    field.indexed = true;
  }
  return FieldValueAt(field.pipeline, field.index, component.display_format);
}

// A field image's bytes are the field's value as it stands (a blob has no
// display format). A stored picture was read before the layout began.
std::shared_ptr<const render::Image> LayoutPass::ComponentImage(const Component& component) {
  if (component.kind == ComponentKind::Image) {
    if (!request_.stored_pictures) return nullptr;
    const auto found = request_.stored_pictures->find(component.image_key);
    return found == request_.stored_pictures->end() ? nullptr : found->second;
  }
  return field_images_.Picture(component, ComponentFieldValue(component));
}

std::string LayoutPass::FieldValueAt(DBPipeline* pipeline, int index,
                                     const std::string& display_format) {
  if (index < 0) return "";
  DataView& view = *pipeline->View();
  if (pipeline == request_.main_pipeline && read_previous_row_) {
    const std::size_t slot = static_cast<std::size_t>(index);
    return slot < previous_row_.size()
               ? FormatValue(previous_row_[slot], view.FieldKind(index), display_format)
               : "";
  }
  if (!view.Active() || view.Eof()) return "";
  return FormatValue(view.FieldText(index), view.FieldKind(index), display_format);
}

// Names as the template spells them, looked up once.
DBPipeline* LayoutPass::Pipeline(const std::string& name) {
  auto found = pipelines_.find(name);
  if (found != pipelines_.end()) return found->second;
  return pipelines_.emplace(name, request_.find_pipeline(name)).first->second;
}

int LayoutPass::FieldIndex(DBPipeline* pipeline, const std::string& field) {
  const auto key = std::make_pair(pipeline, field);
  auto found = field_indexes_.find(key);
  if (found != field_indexes_.end()) return found->second;
  const int index = pipeline->FieldIndex(field);
  field_indexes_.emplace(key, index);
  return index;
}

void LayoutPass::RewindPipelines() {
  for (const std::string& name : UsedPipelines(template_)) {
    DBPipeline* pipeline = request_.find_pipeline(name);
    if (pipeline && pipeline->View() && pipeline->View()->Active()) pipeline->View()->First();
  }
}

void LayoutPass::StartPage() {
  render::Page page;
  page.width_um = template_.page.PageWidthUm();
  page.height_um = template_.page.PageHeightUm();
  // Pages of a report are much alike: each starts with room for what the
  // fullest page so far held, rather than growing shape by shape.
  if (!document_.pages.empty()) {
    const render::Page& last = document_.pages.back();
    room_rects_ = std::max(room_rects_, last.rects.size());
    room_lines_ = std::max(room_lines_, last.lines.size());
    room_texts_ = std::max(room_texts_, last.texts.size());
  }
  page.rects.reserve(room_rects_);
  page.lines.reserve(room_lines_);
  page.texts.reserve(room_texts_);
  if (!keep_pages_ && !document_.pages.empty())
    document_.pages.back() = std::move(page);
  else
    document_.pages.push_back(std::move(page));
  ++page_number_;
  ResetAggregates(AggregateReset::Page, 0);
  cursor_um_ = body_top_um_;
  if (template_.page_header) PlaceAtCursor(*template_.page_header);
  ReprintGroupHeaders();
  page_body_top_um_ = cursor_um_;
}

// The headers of the open groups that reprint on each page, outermost
// first, below the page header. Their sub-reports are not repeated.
void LayoutPass::ReprintGroupHeaders() {
  for (std::size_t level = 0; level < open_groups_; ++level) {
    const Group& group = template_.groups[level];
    if (group.reprint_header && group.header) PlaceAtCursor(*group.header);
  }
}

// A band of the page's own top, placed at the cursor with no room asked for
// and no sub-reports. It has an image of its own: it may be laid out while
// PlaceBandOnce's image waits for its page.
void LayoutPass::PlaceAtCursor(const Band& band) {
  BandImage image = LayOutBand(band, *this, *request_.metrics);
  const int height_um = image.height_um;
  NotePlace(band, template_.page.margin_left_um, cursor_um_, height_um);
  PlaceImage(std::move(image), template_.page.margin_left_um, cursor_um_, document_.pages.back());
  cursor_um_ += height_um;
}

void LayoutPass::FinishPage() {
  if (!template_.page_footer) return;
  BandImage image = LayOutBand(*template_.page_footer, *this, *request_.metrics);
  NotePlace(*template_.page_footer, template_.page.margin_left_um, footer_top_um_, image.height_um);
  PlaceImage(std::move(image), template_.page.margin_left_um, footer_top_um_,
             document_.pages.back());
}

void LayoutPass::NotePlace(const Band& band, int left_um, int top_um, int height_um) {
  if (!request_.band_places) return;
  const PageSetup& page = template_.page;
  const int right_um = page.PageWidthUm() - page.margin_right_um;
  request_.band_places->push_back({&band, static_cast<int>(document_.pages.size()) - 1, left_um,
                                   top_um, std::max(0, right_um - left_um), height_um});
}

void LayoutPass::NewPage() {
  FinishPage();
  StartPage();
}

// Makes room for height below the cursor: a new page unless the page is
// still empty (a band taller than a whole page is placed and cut off
// rather than pushed on forever).
void LayoutPass::EnsureRoom(int height_um) {
  if (cursor_um_ + height_um > footer_top_um_ && cursor_um_ > page_body_top_um_) NewPage();
}

void LayoutPass::PlaceBandOnce(const Band& band, int left_offset_um) {
  // The band's image is placed before anything else is laid out (page
  // headers of a new page have images of their own), so one buffer serves
  // every band.
  BandImage& image = band_image_;
  LayOutBand(band, *this, *request_.metrics, image);
  const int band_height = image.height_um;
  EnsureRoom(band_height);
  const int band_top = cursor_um_;
  const int band_page = page_number_;
  NotePlace(band, template_.page.margin_left_um + left_offset_um, band_top, band_height);
  PlaceImage(std::move(image), template_.page.margin_left_um + left_offset_um, band_top,
             document_.pages.back());
  std::vector<const Component*> sub_reports;
  for (const Component& component : band.components)
    if (component.kind == ComponentKind::SubReport && component.sub_report &&
        ComponentVisible(component, *this))
      sub_reports.push_back(&component);
  if (sub_reports.empty()) {
    cursor_um_ = band_top + band_height;
    return;
  }
  std::stable_sort(sub_reports.begin(), sub_reports.end(),
                   [](const Component* a, const Component* b) { return a->top_um < b->top_um; });
  cursor_um_ = band_top;
  for (const Component* component : sub_reports) {
    if (page_number_ == band_page) cursor_um_ = std::max(cursor_um_, band_top + component->top_um);
    RunSubReport(*component->sub_report, left_offset_um + component->left_um);
  }
  if (page_number_ == band_page) cursor_um_ = std::max(cursor_um_, band_top + band_height);
}

namespace {

// The template's order of the main pipeline's rows: the group fields,
// outermost first, then the sort keys (see Template::sort).
std::vector<ViewSortKey> SortKeys(const Template& report_template, const DBPipeline& main) {
  std::vector<ViewSortKey> keys;
  const std::vector<SortKey>& sort = *report_template.sort;
  const auto add = [&keys, &main](const std::string& field, const SortKey* key) {
    const int index = main.FieldIndex(field);
    if (index < 0) return;  // a field the pipeline lacks prints nothing and orders nothing
    ViewSortKey view_key;
    view_key.field_index = index;
    if (key) {
      view_key.descending = key->descending;
      view_key.collation = key->collation;
    }
    keys.push_back(view_key);
  };
  const auto named = [&sort](const std::string& field) -> const SortKey* {
    for (const SortKey& key : sort)
      if (SameName(key.field, field)) return &key;
    return nullptr;
  };
  for (const Group& group : report_template.groups) add(group.field, named(group.field));
  for (const SortKey& key : sort) {
    const bool grouped =
        std::any_of(report_template.groups.begin(), report_template.groups.end(),
                    [&key](const Group& group) { return SameName(group.field, key.field); });
    if (!grouped) add(key.field, &key);
  }
  return keys;
}

render::Document LayOutInOrder(const LayoutRequest& request);

}  // namespace

render::Document LayOutReport(const LayoutRequest& request) {
  DBPipeline* main = request.main_pipeline;
  if (!request.report_template->sort || !main || !main->View()) return LayOutInOrder(request);
  // The same report over the main pipeline's rows in the template's order:
  // every name of the main pipeline reaches the sorted rows.
  SortedView sorted(*main->View(), SortKeys(*request.report_template, *main));
  DBPipeline sorted_main(main->Name(), &sorted);
  sorted_main.UserName = main->UserName;
  LayoutRequest in_order = request;
  in_order.main_pipeline = &sorted_main;
  in_order.find_pipeline = [&request, main, &sorted_main](const std::string& name) {
    DBPipeline* found = request.find_pipeline(name);
    return found == main ? &sorted_main : found;
  };
  return LayOutInOrder(in_order);
}

namespace {

render::Document LayOutInOrder(const LayoutRequest& request) {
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

}  // namespace

}  // namespace kavrelin::engine
