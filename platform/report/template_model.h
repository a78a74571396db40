// The template model: what a report template says. Page setup, bands, their
// components and sub-reports, with all geometry in micrometres from the
// band's top left corner. The loader (template_loader.h) builds it from the
// stored text or binary form and checks it; layout reads it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/barcode.h"
#include "platform/render/image.h"
#include "platform/render/page.h"

namespace kavrelin::engine {

struct PageSetup {
  std::string paper_name = "A4";
  int width_um = 210000;   // portrait width
  int height_um = 297000;  // portrait height
  bool landscape = false;
  int margin_left_um = 6350, margin_top_um = 6350, margin_right_um = 6350, margin_bottom_um = 6350;

  int PageWidthUm() const { return landscape ? height_um : width_um; }
  int PageHeightUm() const { return landscape ? width_um : height_um; }
};

enum class ComponentKind {
  Label,
  Field,
  Memo,
  SystemVariable,
  Line,
  Rectangle,
  SubReport,
  Aggregate,
  Image,
  FieldImage,
  Barcode
};

// How an image fills its box: stretched to the box, as large as fits with
// its proportions kept (centred), or at its own size and resolution from
// the box's top left corner (cut at the box).
enum class ImageFit { Stretch, Keep, Original };

using render::BarcodeSymbology;
using render::QrErrorLevel;

// An aggregate's function over the values of a field (null values left out;
// a count without a field counts rows), and when it starts again from
// nothing: at each group of the footer it prints in, each page, never, or
// (in a sub-report's footer) each time that sub-report prints.
enum class AggregateFunction { Count, Sum, Average, Minimum, Maximum };
enum class AggregateReset { Group, Page, Report, SubReport };

enum class SystemVariableKind {
  PageNumber,
  PageCount,
  PageNofM,
  PrintDate,
  PrintTime,
  PrintDateTime
};

struct Band;

// A link of a sub-report to its master: the detail rows printed are those
// whose detail field equals the master field of the master's current row.
struct SubReportLink {
  std::string master_field;
  std::string detail_field;
};

// A sub-report: its own pipeline, read from the first row to the last, with
// its own header, detail (once per row) and footer. With links, only the
// rows that match the master's current row are printed.
struct SubReport {
  std::string pipeline;
  std::string master_pipeline;  // empty: the pipeline the enclosing band follows
  std::vector<SubReportLink> links;
  std::unique_ptr<Band> header;
  std::unique_ptr<Band> detail;
  std::unique_ptr<Band> footer;
};

// A condition on a field's value of the current row: the component prints
// (and takes room) only when it holds. Empty is null or blank text; equals
// compares text exactly and numbers by value (1003 is 1003.0).
enum class VisibilityTest { Empty, NotEmpty, Equals };
struct VisibleWhen {
  std::string pipeline;
  std::string field;
  VisibilityTest test = VisibilityTest::NotEmpty;
  std::string value;  // Equals
};

struct Component {
  ComponentKind kind = ComponentKind::Label;
  std::string name;
  int left_um = 0, top_um = 0, width_um = 0, height_um = 0;
  render::Font font;
  render::Alignment alignment = render::Alignment::Left;
  bool word_wrap = false;
  bool auto_height = false;  // grows to its wrapped text (and its band with it)
  std::string text;          // Label: the text; Memo: text with {pipeline.FIELD} and {#VARIABLE}
  // Memo: texts like `text`, joined by separator; a part that comes out
  // blank, or whose fields are all empty, is left out with its separator.
  std::vector<std::string> parts;
  std::string separator = " ";
  std::string pipeline;        // Field, Aggregate
  std::string field;           // Field, Aggregate (may be empty for a count)
  std::string display_format;  // Field, Aggregate, SystemVariable
  AggregateFunction function = AggregateFunction::Count;  // Aggregate
  AggregateReset reset = AggregateReset::Report;          // Aggregate
  SystemVariableKind variable = SystemVariableKind::PageNumber;
  int pen_width_um = 250;  // Line, Rectangle
  render::Color pen_color;
  bool filled = false;  // Rectangle
  render::Color fill_color{255, 255, 255};
  std::unique_ptr<SubReport> sub_report;    // SubReport
  std::optional<VisibleWhen> visible_when;  // none: always printed
  // Image: the picture embedded in the template, decoded when it loads, or
  // the store's shared picture of image_key, read once per report (one of
  // the two); FieldImage reads its picture from pipeline.field of each row.
  std::shared_ptr<const render::Image> image;
  std::string image_key;
  ImageFit fit = ImageFit::Keep;  // Image, FieldImage
  // Barcode: the value is text (a memo text: fixed, or with field
  // references), or pipeline.field when a field is named.
  BarcodeSymbology symbology = BarcodeSymbology::Code128;
  QrErrorLevel qr_level = QrErrorLevel::M;
  bool show_text = true;  // the human-readable text under linear codes
  // Where the component stands in its template
  // ("template.detail.components[2]"), for errors found while it prints.
  std::string place;
};

struct Band {
  int height_um = 0;
  std::vector<Component> components;
  // A band that grows with its sub-reports starts on a new page rather than
  // break, when it fits on one.
  bool keep_together = false;
};

// A group: a header printed before the first row of each run of equal values
// of field in the main pipeline, a footer after its last row. A footer never
// starts a page alone: the group's last row goes along with it.
struct Group {
  std::string field;
  bool new_page = false;        // each group after the first starts a new page
  bool reprint_header = false;  // the header again at the top of each page the group runs onto
  bool keep_together = false;   // a group that fits on a page does not break
  std::unique_ptr<Band> header;
  std::unique_ptr<Band> footer;
};

// A key of the template's own order of the main pipeline's rows. Text
// compares in Turkish alphabetical order (sys/turkish_collation.h) or by
// its bytes; numbers by value, dates in time; empty values come last going
// up, first going down, as Oracle orders nulls.
enum class Collation { Turkish, Binary };
struct SortKey {
  std::string field;
  bool descending = false;
  Collation collation = Collation::Turkish;
};

struct Template {
  std::string name;
  std::string main_pipeline;  // empty: the report's own main pipeline
  render::PdfProfile pdf_profile = render::PdfProfile::Plain;  // how its PDF files are written
  PageSetup page;
  std::unique_ptr<Band> title;
  std::unique_ptr<Band> page_header;
  std::unique_ptr<Band> detail;
  std::unique_ptr<Band> page_footer;
  std::unique_ptr<Band> summary;
  std::vector<Group> groups;  // outermost first
  // With a sort (even an empty one), the main pipeline's rows print ordered
  // by the group fields, outermost first, then by these keys; a group field
  // takes the direction and collation of a key that names it. Ties keep the
  // query's order. Without one, rows print in the query's order.
  std::optional<std::vector<SortKey>> sort;
};

// A memo's texts: its parts, or its one text.
std::vector<const std::string*> MemoTexts(const Component& component);
// What a barcode component asks the encoder for, with its value.
render::BarcodeRequest BarcodeRequest(const Component& component, std::string value);

// Every pipeline name the template uses (main pipeline, fields, memo
// references, sub-reports), each once, in order of first use.
std::vector<std::string> UsedPipelines(const Template& report_template);

}  // namespace kavrelin::engine
