// One pass of the layout engine over the data, producing pages: private to
// the engine (layout_engine.cpp runs it). Its parts live by concept:
//   layout_engine.cpp        the pass, pages and bands, field values
//   layout_groups.cpp        groups, keep-together and the checkpoints that
//                            let layout go back and start a page afresh
//   layout_sub_reports.cpp   sub-reports and their links to a master
//   layout_aggregates.cpp    totals: where each counts and when it resets
//   layout_page_numbers.cpp  system variables and the deferred page count
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/barcode.h"
#include "platform/report/aggregate.h"
#include "platform/report/band_layout.h"
#include "platform/report/decimal.h"
#include "platform/report/field_images.h"
#include "platform/report/layout_engine.h"
#include "platform/report/layout_progress.h"

namespace kavrelin::engine {

// A known page count of this value defers it: see LayoutPass::FillPageCounts.
inline constexpr int kDeferredPageCount = -1;

class LayoutPass final : public ValueSource {
 public:
  // With keep_pages off only the page count is wanted: each page is dropped
  // when the next one starts, so the counting pass holds one page at a time.
  // With kDeferredPageCount the count is filled in after the pass where it
  // can be (FillPageCounts).
  LayoutPass(const LayoutRequest& request, int known_page_count, bool keep_pages);

  int PagesMade() const { return page_number_; }

  // After a pass with kDeferredPageCount: puts the page count into the page
  // count variables printed, and true. A system variable prints on one line
  // and its text never moves anything else, so the result is the document a
  // pass with the count known would have made; a memo that names the count
  // may wrap differently with it, and then false: the pass is to be made
  // again with the count (the pass counted as a counting pass does).
  bool FillPageCounts(render::Document& document) const;

  render::Document Run();

  // ValueSource, for the bands being laid out.
  std::string FieldValue(const std::string& pipeline_name, const std::string& field,
                         const std::string& display_format) override;
  std::string ComponentFieldValue(const Component& component) override;
  std::string Variable(SystemVariableKind kind, const std::string& display_format) override;
  std::string AggregateValue(const Component& component) override;
  std::string NamedVariable(const std::string& name) override;
  std::string RawFieldValue(const std::string& pipeline_name, const std::string& field) override;
  std::shared_ptr<const render::Image> ComponentImage(const Component& component) override;
  std::shared_ptr<const render::BarcodeSymbol> Barcode(
      const render::BarcodeRequest& request) override {
    return barcodes_.Encode(request);
  }

 private:
  // A page count variable printed before the count is known.
  struct DeferredText {
    SystemVariableKind kind;
    std::string display_format;
    int page_number;
  };

  struct AggregateSlot {
    const Component* component;
    DBPipeline* pipeline;
    std::size_t group_level;      // the group whose footer holds it
    const SubReport* sub_report;  // the sub-report whose footer holds it, or null
  };

  struct LinkValue {
    int detail_index;
    std::string value;
    std::optional<Decimal> number;
  };

  // Where layout stood, for going back when a group or a band that should
  // keep together broke, or a group footer would start a page alone.
  struct Checkpoint {
    std::size_t pages = 0;
    std::size_t rects = 0, images = 0, codes = 0, lines = 0, texts = 0;  // on the last page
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
    std::size_t band_places = 0;
  };

  // A field component's pipeline and field index, looked up once.
  struct ComponentField {
    DBPipeline* pipeline = nullptr;
    int index = -1;
    bool indexed = false;
  };

  // The pass, pages and bands (layout_engine.cpp).
  std::string FieldValueAt(DBPipeline* pipeline, int index, const std::string& display_format);
  DBPipeline* Pipeline(const std::string& name);
  int FieldIndex(DBPipeline* pipeline, const std::string& field);
  void RewindPipelines();
  void StartPage();
  void ReprintGroupHeaders();
  void PlaceAtCursor(const Band& band);
  void FinishPage();
  void NewPage();
  void EnsureRoom(int height_um);
  void PlaceBandOnce(const Band& band, int left_offset_um);
  void NotePlace(const Band& band, int left_um, int top_um, int height_um);

  // Page numbers and the other system variables (layout_page_numbers.cpp).
  std::string VariableText(SystemVariableKind kind, const std::string& display_format);
  std::string DeferredCount(SystemVariableKind kind, const std::string& display_format);
  void FillPageCounts(std::string& text) const;
  int PageCount() const { return known_page_count_ > 0 ? known_page_count_ : page_number_; }

  // Aggregates (layout_aggregates.cpp).
  void AddAggregates(const Band* band, std::size_t group_level,
                     const SubReport* sub_report = nullptr);
  void ResetSubReportAggregates(const SubReport& sub_report);
  void Accumulate(DBPipeline* pipeline);
  void ResetAggregates(AggregateReset reset, std::size_t from_level);

  // Sub-reports and their links (layout_sub_reports.cpp).
  std::string RawValue(DBPipeline* pipeline, const std::string& field);
  DBPipeline* MasterOf(const SubReport& sub_report);
  bool LinkValues(const SubReport& sub_report, DBPipeline* detail, std::vector<LinkValue>& values);
  static bool Matches(DataView& view, const std::vector<LinkValue>& values);
  static void SkipToMatch(DataView& view, const std::vector<LinkValue>& values);
  void RunSubReport(const SubReport& sub_report, int left_offset_um);

  // Groups, keep-together and checkpoints (layout_groups.cpp).
  void PlaceBand(const Band& band, int left_offset_um);
  std::vector<std::string> GroupValues();
  Checkpoint Mark() const;
  template <typename Shapes>
  static void Truncate(Shapes& shapes, std::size_t size) {
    if (shapes.size() > size)
      shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(size), shapes.end());
  }
  void Rollback(const Checkpoint& mark);
  bool BrokeAfter(const Checkpoint& mark) const;
  void SeekMainRow(std::size_t row);
  bool FootersWouldBreak(std::size_t from_level);
  void GroupFooters(std::size_t from_level);
  bool CloseGroups(std::size_t from_level);
  void GroupHeaders(std::size_t from_level);
  std::size_t ChangedLevel(const std::vector<std::string>& values) const;
  void RememberRow();
  void RunDetails();

  const LayoutRequest& request_;
  const Template& template_;
  const int known_page_count_;
  const bool keep_pages_;
  render::Document document_;
  std::size_t room_rects_ = 0, room_lines_ = 0, room_texts_ = 0;  // made on each new page
  BandImage band_image_;                                          // PlaceBandOnce's
  int page_number_ = 0;
  int cursor_um_ = 0;
  int body_top_um_ = 0;
  int page_body_top_um_ = 0;
  int footer_top_um_ = 0;
  bool read_previous_row_ = false;
  bool have_last_row_ = false;
  std::vector<std::string> previous_row_;
  std::map<std::pair<DBPipeline*, std::string>, int> field_indexes_;
  std::unordered_map<const Component*, ComponentField> component_fields_;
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
  LayoutProgress progress_;  // bounds the going back (CloseGroups)
  std::vector<DeferredText> deferred_;
  std::string deferred_mark_;
  bool count_in_memo_ = false;
  FieldImages field_images_;
  render::BarcodeCache barcodes_;
};

}  // namespace kavrelin::engine
