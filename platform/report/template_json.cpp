/*
 * Turns a template's JSON tree into a Template and back. Reading starts at TemplateFromJson, where
 * a TreeReader walks the page, bands, groups and sort keys and wraps objects in ObjectReaders that
 * check keys, types and ranges; the first fault throws and no partial template comes out. As it
 * walks, the TreeReader carries the number of components so far and the kind of band being read,
 * so the place must be set before a band and put back after it. Bands and components recurse into
 * each other through sub-reports, in both directions. Enum values are read as a name's position in
 * a list and written by the same position, so those lists and the enums must keep one order.
 */
#include "platform/report/template_json.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <set>

#include "platform/render/barcode.h"
#include "platform/report/memo_text.h"
#include "platform/report/name_match.h"
#include "platform/report/template_error.h"
#include "platform/sys/base64.h"

namespace kavrelin::engine {
namespace {

using nlohmann::json;

// The place and the fault become the error's Detail(), for example "template.page: the margins
// leave no room on the page", while what() stays the engine's fixed text. Being noreturn, it lets
// callers use a value right after the check that guards it, and lets Choice end without a return.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw TemplateFormatError(where + ": " + what);
}

// Reads one JSON object, refusing keys it was not asked for.
class ObjectReader {
 public:
  // Keeps a reference to the JSON value, so the document must outlive the reader. The path has
  // been moved into where_ by the time the body runs, which is why the check reports with the
  // member and not the parameter.
  ObjectReader(const json& value, std::string where) : value_(value), where_(std::move(where)) {
    if (!value_.is_object()) Fail(where_, "an object is expected");
  }

  // Callers must run this themselves; without it an unknown key goes unnoticed. It turns a
  // misspelt key into an error instead of a silent default: "heigth_um" is refused, where
  // otherwise the height would quietly stay 0.
  void Allow(std::initializer_list<const char*> keys) {
    std::set<std::string> allowed(keys.begin(), keys.end());
    for (const auto& item : value_.items())
      if (!allowed.count(item.key())) Fail(where_, "unknown key \"" + item.key() + "\"");
  }

  // Gives a pointer into the document, or null when the key is absent. A key holding JSON null
  // counts as present, so the typed readers below refuse it rather than use their fallback.
  const json* Find(const char* key) const {
    auto found = value_.find(key);
    return found == value_.end() ? nullptr : &*found;
  }

  // Extends the path for messages: key "left_um" under "template.detail.components[2]" gives
  // "template.detail.components[2].left_um".
  std::string Where(const std::string& key) const { return where_ + "." + key; }

  // Both bounds are inclusive, and the fallback is returned without a range check, so callers must
  // pass one that is acceptable. A number written as 1000.0 is a floating value in JSON and is
  // refused.
  int Length(const char* key, int fallback, int minimum = 0, int maximum = kMaxLengthUm) const {
    const json* value = Find(key);
    if (!value) return fallback;
    if (!value->is_number_integer()) Fail(Where(key), "a whole number of micrometres is expected");
    // Fetched as long long so that the range is tested before narrowing. Taken as int, 4294967297
    // could turn into 1 and pass.
    const auto number = value->get<long long>();
    if (number < minimum || number > maximum)
      Fail(Where(key),
           "must lie between " + std::to_string(minimum) + " and " + std::to_string(maximum));
    return static_cast<int>(number);
  }

  // Takes a JSON boolean and nothing else: 0, 1 and "true" are refused.
  bool Flag(const char* key, bool fallback) const {
    const json* value = Find(key);
    if (!value) return fallback;
    if (!value->is_boolean()) Fail(Where(key), "true or false is expected");
    return value->get<bool>();
  }

  // The limit counts bytes, not characters, so text with multi-byte UTF-8 letters reaches it
  // sooner. An empty string is accepted here and replaces the fallback; RequiredText is the one
  // that refuses it.
  std::string Text(const char* key, const std::string& fallback = "") const {
    const json* value = Find(key);
    if (!value) return fallback;
    if (!value->is_string()) Fail(Where(key), "a string is expected");
    auto text = value->get<std::string>();
    if (text.size() > kMaxTextBytes) Fail(Where(key), "text too long");
    return text;
  }

  // Tells two faults apart: a missing key is reported at the object, since the key has no place of
  // its own, and an empty one at the key.
  std::string RequiredText(const char* key) const {
    if (!Find(key)) Fail(where_, "\"" + std::string(key) + "\" is missing");
    std::string text = Text(key);
    if (text.empty()) Fail(Where(key), "must not be empty");
    return text;
  }

  // One of the given names; returns its index.
  int Choice(const char* key, std::initializer_list<const char*> names, int fallback) const {
    // The fallback stands in for an absent key only. Callers for whom the key is required pass -1
    // and test Find before the result is used; a key that is present but not in the list always
    // fails below.
    if (!Find(key)) return fallback;
    const std::string text = Text(key);
    int index = 0;
    // The match is exact, including case, and the position found is what callers cast to an enum.
    // With the names "left", "center", "right", the text "right" gives 2.
    for (const char* name : names) {
      if (text == name) return index;
      ++index;
    }
    Fail(Where(key), "unknown value \"" + text + "\"");
  }

 private:
  const json& value_;
  std::string where_;
};

// An absent key gives the fallback. "#1E90FF" gives red 30, green 144 and blue 255.
render::Color ReadColor(const ObjectReader& reader, const char* key, render::Color fallback) {
  if (!reader.Find(key)) return fallback;
  const std::string text = reader.Text(key);
  unsigned red = 0, green = 0, blue = 0;
  char end = 0;
  // The length is tested apart from the scan because the scan alone would take a short last
  // number: "#12345" would read as 12, 34 and 5.
  if (text.size() != 7 || std::sscanf(text.c_str(), "#%2x%2x%2x%c", &red, &green, &blue, &end) != 3)
    Fail(reader.Where(key), "a colour \"#RRGGBB\" is expected");
  return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
          static_cast<std::uint8_t>(blue)};
}

// Writes upper-case digits whatever case was read, so "#1e90ff" comes back as "#1E90FF".
std::string ColorText(const render::Color& color) {
  // Room for '#', six digits and the closing zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
  return text;
}

// Starts from a default Font and overrides what the object gives, so an empty object yields the
// default family and size. A family that is present must still not be empty.
render::Font ReadFont(const json& value, const std::string& where) {
  ObjectReader reader(value, where);
  reader.Allow({"family", "size_pt", "bold", "italic", "underline", "color"});
  render::Font font;
  font.family = reader.Text("family", font.family);
  if (font.family.empty()) Fail(reader.Where("family"), "must not be empty");
  if (const json* size = reader.Find("size_pt")) {
    if (!size->is_number()) Fail(reader.Where("size_pt"), "a number of points is expected");
    // Sizes are held in whole tenths of a point, so finer input is rounded: 10.25 becomes 102.5
    // and then 103, which is 10.3 points. The range is tested on the rounded value.
    const double tenths = std::round(size->get<double>() * 10);
    // Written as a negated range so that a NaN, which a tree read from CBOR can hold, fails too; a
    // plain "below or above" test would let it through. The cast to int below relies on this check
    // having passed.
    if (!(tenths >= 10 && tenths <= kMaxFontTenthsPt))
      Fail(reader.Where("size_pt"), "must lie between 1 and 400");
    font.size_tenths_pt = static_cast<int>(tenths);
  }
  font.bold = reader.Flag("bold", false);
  font.italic = reader.Flag("italic", false);
  font.underline = reader.Flag("underline", false);
  font.color = ReadColor(reader, "color", {});
  return font;
}

// Reads one whole document. Its state starts fresh with the object, so a second document needs a
// new reader.
class TreeReader {
 public:
  // The keys are checked before the version, so a document with both an unknown top-level key and
  // a wrong version is reported for the key.
  Template Read(const json& document) {
    ObjectReader reader(document, "template");
    reader.Allow({"kavrelin_template", "name", "main_pipeline", "pdf_profile", "page", "title",
                  "page_header", "detail", "page_footer", "summary", "groups", "sort"});
    // The version is required and must be an integer: a missing key, "1" as a string and 1.0 all
    // fail with the same message.
    const json* version = reader.Find("kavrelin_template");
    if (!version || !version->is_number_integer() ||
        version->get<long long>() != kTemplateFormatVersion)
      Fail("template", "\"kavrelin_template\": 1 is missing");
    Template result;
    result.name = reader.Text("name");
    result.main_pipeline = reader.Text("main_pipeline");
    // Plain PDF unless an archive profile is named; PDF/A-2b is the one.
    if (reader.Find("pdf_profile")) {
      // Called for its refusal of other names; with a single choice the returned index says
      // nothing, so it is dropped.
      reader.Choice("pdf_profile", {"PDF/A-2b"}, 0);
      result.pdf_profile = render::PdfProfile::PdfA2b;
    }
    if (const json* page = reader.Find("page")) result.page = ReadPage(*page);
    // The title, page header and detail are read with place_ still at its starting value, Other,
    // so an aggregate in them is refused.
    result.title = OptionalBand(reader, "title", 0);
    result.page_header = OptionalBand(reader, "page_header", 0);
    RefuseSubReports(result.page_header.get(), "template.page_header");
    result.detail = OptionalBand(reader, "detail", 0);
    // place_ has to change before the band is read, since ReadAggregate consults it for every
    // component and takes its default reset from it.
    place_ = BandPlace::PageFooter;
    result.page_footer = OptionalBand(reader, "page_footer", 0);
    RefuseSubReports(result.page_footer.get(), "template.page_footer");
    place_ = BandPlace::Summary;
    result.summary = OptionalBand(reader, "summary", 0);
    // Must be back at Other before the groups, because ReadGroups reads a group's header without
    // setting the place itself.
    place_ = BandPlace::Other;
    if (const json* groups = reader.Find("groups")) ReadGroups(*groups, result.groups);
    // An empty array still sets the sort, to a list of no keys, which TemplateToJson writes back
    // as an empty array; an absent key leaves it unset.
    if (const json* sort = reader.Find("sort")) result.sort = ReadSort(*sort);
    // Comes last because it needs the page and both page bands.
    CheckFits(result);
    return result;
  }

 private:
  // Starts from the default PageSetup, so keys left out keep its values, and a margins object may
  // name just one side.
  static PageSetup ReadPage(const json& value) {
    ObjectReader reader(value, "template.page");
    reader.Allow({"paper", "width_um", "height_um", "orientation", "margins_um"});
    PageSetup page;
    page.paper_name = reader.Text("paper", page.paper_name);
    page.width_um = reader.Length("width_um", page.width_um, kMinPageSideUm);
    page.height_um = reader.Length("height_um", page.height_um, kMinPageSideUm);
    // "landscape" is at position 1; an absent key gives 0, portrait.
    page.landscape = reader.Choice("orientation", {"portrait", "landscape"}, 0) == 1;
    if (const json* margins = reader.Find("margins_um")) {
      ObjectReader margin_reader(*margins, "template.page.margins_um");
      margin_reader.Allow({"left", "top", "right", "bottom"});
      page.margin_left_um = margin_reader.Length("left", page.margin_left_um);
      page.margin_top_um = margin_reader.Length("top", page.margin_top_um);
      page.margin_right_um = margin_reader.Length("right", page.margin_right_um);
      page.margin_bottom_um = margin_reader.Length("bottom", page.margin_bottom_um);
    }
    // Needs the size, orientation and margins all read. A sum equal to the page's side is refused
    // as well: on a page 210000 wide, left and right margins of 105000 each leave nothing.
    if (page.margin_left_um + page.margin_right_um >= page.PageWidthUm() ||
        page.margin_top_um + page.margin_bottom_um >= page.PageHeightUm())
      Fail("template.page", "the margins leave no room on the page");
    return page;
  }

  // An absent band is a null pointer, which is not the same as an empty object: that gives a band
  // of height 0 with no components. The depth is the number of sub-reports around the band, 0 at
  // the top.
  std::unique_ptr<Band> OptionalBand(const ObjectReader& reader, const char* key, int depth) {
    const json* value = reader.Find(key);
    if (!value) return nullptr;
    return ReadBand(*value, reader.Where(key), depth);
  }

  // Components keep the order of the array. The depth is handed on unchanged, as a band adds no
  // nesting of its own; it grows in ReadKindDetails.
  std::unique_ptr<Band> ReadBand(const json& value, const std::string& where, int depth) {
    ObjectReader reader(value, where);
    reader.Allow({"height_um", "keep_together", "components"});
    auto band = std::make_unique<Band>();
    band->height_um = reader.Length("height_um", 0);
    band->keep_together = reader.Flag("keep_together", false);
    const json* components = reader.Find("components");
    if (!components) return band;
    if (!components->is_array()) Fail(reader.Where("components"), "an array is expected");
    for (std::size_t index = 0; index < components->size(); ++index) {
      // Counts over the whole document, sub-reports included, and not per band. It counts before
      // reading, so exactly kMaxComponents are accepted and the next is refused without being
      // parsed.
      if (++component_count_ > kMaxComponents) Fail(where, "too many components");
      band->components.push_back(ReadComponent(
          (*components)[index], reader.Where("components[" + std::to_string(index) + "]"), depth));
    }
    return band;
  }

  // The order matters: the kind comes first, since it decides which keys are allowed, and only
  // then are the shared properties and the kind's own details read.
  Component ReadComponent(const json& value, const std::string& where, int depth) {
    ObjectReader reader(value, where);
    Component component;
    // The names follow the order of ComponentKind and of kKinds in ComponentToJson. An absent kind
    // gives -1, which the next check refuses before AllowKeys or ReadKindDetails can switch on it.
    component.kind = static_cast<ComponentKind>(
        reader.Choice("kind",
                      {"label", "field", "memo", "variable", "line", "rectangle", "subreport",
                       "aggregate", "image", "field_image", "barcode"},
                      -1));
    if (!reader.Find("kind")) Fail(where, "\"kind\" is missing");
    // Keeps the path with the component, so faults can still be placed when only the component is
    // at hand, as ReadImage does.
    component.place = where;
    AllowKeys(reader, component.kind);
    // From here the shared properties are read without asking the kind. AllowKeys has already
    // refused the ones this kind does not take, so those simply get their defaults.
    component.name = reader.Text("name");
    component.left_um = reader.Length("left_um", 0);
    component.top_um = reader.Length("top_um", 0);
    component.width_um = reader.Length("width_um", 0);
    component.height_um = reader.Length("height_um", 0);
    if (const json* font = reader.Find("font"))
      component.font = ReadFont(*font, reader.Where("font"));
    component.alignment =
        static_cast<render::Alignment>(reader.Choice("alignment", {"left", "center", "right"}, 0));
    component.word_wrap = reader.Flag("word_wrap", false);
    component.auto_height = reader.Flag("auto_height", false);
    // An image's border is off unless asked for; a line or box always has a pen.
    const bool image =
        component.kind == ComponentKind::Image || component.kind == ComponentKind::FieldImage;
    // A width of 0 is an image's default, and ComponentToJson relies on it when it leaves the pen
    // out.
    component.pen_width_um = reader.Length("pen_width_um", image ? 0 : component.pen_width_um);
    component.pen_color = ReadColor(reader, "pen_color", {});
    component.filled = reader.Flag("filled", false);
    component.fill_color = ReadColor(reader, "fill_color", component.fill_color);
    ReadKindDetails(reader, component, where, depth);
    if (const json* condition = reader.Find("visible_when"))
      component.visible_when = ReadVisibleWhen(*condition, reader.Where("visible_when"));
    return component;
  }

  // All of pipeline, field and test are required; a condition has no default test.
  static VisibleWhen ReadVisibleWhen(const json& value, const std::string& where) {
    ObjectReader reader(value, where);
    reader.Allow({"pipeline", "field", "test", "value"});
    VisibleWhen condition;
    condition.pipeline = reader.RequiredText("pipeline");
    condition.field = reader.RequiredText("field");
    if (!reader.Find("test")) Fail(where, "\"test\" is missing");
    condition.test =
        static_cast<VisibilityTest>(reader.Choice("test", {"empty", "not_empty", "equals"}, 0));
    if (condition.test == VisibilityTest::Equals) {
      // The value must be present but may be an empty string, so its presence is tested here and
      // RequiredText is not used.
      if (!reader.Find("value")) Fail(where, "\"value\" is missing");
      condition.value = reader.Text("value");
    } else if (reader.Find("value")) {
      // A value beside "empty" or "not_empty" would have no effect, so it is refused instead of
      // ignored.
      Fail(reader.Where("value"), "only \"equals\" takes a value");
    }
    return condition;
  }

  // A memo has either one text or a list of parts. With neither it is accepted as a memo with
  // empty text.
  static void ReadMemo(const ObjectReader& reader, Component& component) {
    // Parses only to find malformed references; the pieces are thrown away and the component keeps
    // the raw text.
    const auto check = [](const std::string& text, const std::string& where) {
      std::vector<MemoPiece> pieces;
      if (!ParseMemoText(text, pieces)) Fail(where, "a brace reference is malformed");
    };
    component.text = reader.Text("text");
    check(component.text, reader.Where("text"));
    component.separator = reader.Text("separator", component.separator);
    const json* parts = reader.Find("parts");
    if (!parts) {
      // Tested on the key and not on the value, so even a separator equal to the default is
      // refused without parts.
      if (reader.Find("separator"))
        Fail(reader.Where("separator"), "only \"parts\" take a separator");
      return;
    }
    if (reader.Find("text"))
      Fail(reader.Where("parts"), "a memo has \"text\" or \"parts\", not both");
    const std::string where = reader.Where("parts");
    // An empty array is refused because ComponentToJson takes a memo without parts to be one with
    // text and would write it back in that form.
    if (!parts->is_array() || parts->empty()) Fail(where, "an array of texts is expected");
    for (std::size_t index = 0; index < parts->size(); ++index) {
      const std::string place = where + "[" + std::to_string(index) + "]";
      const json& part = (*parts)[index];
      if (!part.is_string()) Fail(place, "a string is expected");
      std::string text = part.get<std::string>();
      // Parts are array items and do not pass through ObjectReader::Text, so its size limit is
      // repeated here.
      if (text.size() > kMaxTextBytes) Fail(place, "text too long");
      check(text, place);
      component.parts.push_back(std::move(text));
    }
  }

  // Every kind also takes "visible_when" (ReadComponent reads it).
  static void AllowKeys(ObjectReader& reader, ComponentKind kind) {
    // These lists must agree with what ReadComponent and ReadKindDetails read and what
    // ComponentToJson writes: a key written but not listed makes a saved template unreadable, and
    // a kind with no case here would accept any key.
    switch (kind) {
      case ComponentKind::Label:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "font", "alignment", "word_wrap", "auto_height", "text"});
      case ComponentKind::Field:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "font", "alignment", "word_wrap", "auto_height",
                             "pipeline", "field", "display_format"});
      case ComponentKind::Memo:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "font", "alignment", "word_wrap", "auto_height", "text",
                             "parts", "separator"});
      // A system variable takes neither "word_wrap" nor "auto_height", and the same holds for an
      // aggregate. ComponentToJson leaves both out for these two kinds for that reason.
      case ComponentKind::SystemVariable:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "font", "alignment", "variable", "display_format"});
      case ComponentKind::Line:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "pen_width_um", "pen_color"});
      case ComponentKind::Rectangle:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "pen_width_um", "pen_color", "filled", "fill_color"});
      case ComponentKind::SubReport:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "pipeline", "master", "links", "header", "detail",
                             "footer"});
      case ComponentKind::Aggregate:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "font", "alignment", "function", "pipeline", "field",
                             "reset", "display_format"});
      case ComponentKind::Image:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "data", "key", "fit", "pen_width_um", "pen_color"});
      case ComponentKind::FieldImage:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "pipeline", "field", "fit", "pen_width_um", "pen_color"});
      case ComponentKind::Barcode:
        return reader.Allow({"kind", "name", "visible_when", "left_um", "top_um", "width_um",
                             "height_um", "symbology", "text", "pipeline", "field", "qr_level",
                             "show_text", "font"});
    }
  }

  void ReadKindDetails(const ObjectReader& reader, Component& component, const std::string& where,
                       int depth) {
    // The kind is valid and its keys are checked by now, so each case only has to deal with
    // values. A label's text is taken as it is, without the brace check that a memo's gets.
    switch (component.kind) {
      case ComponentKind::Label:
        component.text = reader.Text("text");
        break;
      case ComponentKind::Memo:
        ReadMemo(reader, component);
        break;
      case ComponentKind::Field:
        component.pipeline = reader.RequiredText("pipeline");
        component.field = reader.RequiredText("field");
        component.display_format = reader.Text("display_format");
        break;
      case ComponentKind::SystemVariable:
        component.variable = static_cast<SystemVariableKind>(
            reader.Choice("variable",
                          {"page_number", "page_count", "page_n_of_m", "print_date", "print_time",
                           "print_date_time"},
                          0));
        component.display_format = reader.Text("display_format");
        break;
      case ComponentKind::SubReport: {
        // This bounds the recursion through ReadBand and ReadComponent. A sub-report in a
        // top-level band is met at depth 0 and reads its own bands at depth 1, so a chain of
        // kMaxSubReportDepth sub-reports is the longest accepted.
        if (depth + 1 > kMaxSubReportDepth) Fail(where, "sub-reports nest too deeply");
        auto sub_report = std::make_unique<SubReport>();
        sub_report->pipeline = reader.RequiredText("pipeline");
        sub_report->master_pipeline = reader.Text("master");
        ReadLinks(reader, *sub_report);
        // Saved because the sub-report may itself stand in a footer or summary: an aggregate that
        // follows it in the same band must find the outer place again. A throw skips the
        // restoring, which does no harm since the whole reader is then abandoned.
        const BandPlace outer = place_;
        place_ = BandPlace::Other;
        sub_report->header = OptionalBand(reader, "header", depth + 1);
        sub_report->detail = OptionalBand(reader, "detail", depth + 1);
        // Set for the footer alone, so an aggregate in the sub-report's header or detail is
        // refused.
        place_ = BandPlace::SubReportFooter;
        sub_report->footer = OptionalBand(reader, "footer", depth + 1);
        place_ = outer;
        component.sub_report = std::move(sub_report);
        break;
      }
      case ComponentKind::Aggregate:
        ReadAggregate(reader, component, where);
        break;
      case ComponentKind::Image:
        ReadImage(reader, component);
        break;
      case ComponentKind::FieldImage:
        component.pipeline = reader.RequiredText("pipeline");
        component.field = reader.RequiredText("field");
        component.fit = ReadFit(reader);
        break;
      case ComponentKind::Barcode:
        ReadBarcode(reader, component, where);
        break;
      case ComponentKind::Line:
      case ComponentKind::Rectangle:
        break;
    }
  }

  static ImageFit ReadFit(const ObjectReader& reader) {
    // An absent "fit" means position 1, "keep".
    return static_cast<ImageFit>(reader.Choice("fit", {"stretch", "keep", "original"}, 1));
  }

  // An embedded picture is decoded now: one the library cannot show is a
  // fault of the template, found before it is stored or printed. A stored
  // picture is named by its key only; the template tools check that the
  // store holds it, and the report reads it when it runs.
  static void ReadImage(const ObjectReader& reader, Component& component) {
    component.fit = ReadFit(reader);
    const json* data = reader.Find("data");
    const json* key = reader.Find("key");
    if (data && key) Fail(component.place, "an image takes \"data\" or \"key\", not both");
    if (!data && !key) Fail(component.place, "\"data\" or \"key\" is missing");
    if (key) {
      component.image_key = ReadImageKey(reader);
      return;
    }
    if (!data->is_string()) Fail(reader.Where("data"), "a string is expected");
    // Read by reference to avoid copying a possibly large string. This also bypasses
    // ObjectReader::Text, so kMaxTextBytes does not limit embedded pictures.
    const auto& text = data->get_ref<const std::string&>();
    std::optional<std::string> bytes = sys::DecodeBase64(text);
    if (!bytes) Fail(reader.Where("data"), "not base64 (RFC 4648, no line breaks)");
    try {
      // The decoder's own error is turned into a template error, so the caller gets one kind of
      // failure, with the place in it.
      component.image = render::DecodeImage(std::move(*bytes));
    } catch (const render::ImageError& error) {
      Fail(reader.Where("data"), error.what());
    }
  }

  static std::string ReadImageKey(const ObjectReader& reader) {
    std::string key = reader.Text("key");
    // The characters are tested as bytes, so a letter outside ASCII fails on its first byte. An
    // empty key must fail too, since ComponentToJson reads an empty image_key as "no key".
    const bool fits = !key.empty() && key.size() <= kMaxImageKeyLength &&
                      key.find_first_not_of(
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                          "0123456789_-.") == std::string::npos;
    if (!fits)
      Fail(reader.Where("key"), "a key is 1 to " + std::to_string(kMaxImageKeyLength) +
                                    " ASCII letters, digits, '_', '-' or '.'");
    return key;
  }

  // A fixed value is encoded now, so a value the symbology cannot take is
  // a fault of the template; a value with fields is checked as it prints.
  static void ReadBarcode(const ObjectReader& reader, Component& component,
                          const std::string& where) {
    // As with the kind, -1 marks an absent symbology and is refused before anything depends on it.
    component.symbology =
        static_cast<BarcodeSymbology>(reader.Choice("symbology", {"code128", "ean13", "qr"}, -1));
    if (!reader.Find("symbology")) Fail(where, "\"symbology\" is missing");
    const bool qr = component.symbology == BarcodeSymbology::Qr;
    if (reader.Find("qr_level") && !qr)
      Fail(reader.Where("qr_level"), "only a QR code has a level");
    if (reader.Find("show_text") && qr) Fail(reader.Where("show_text"), "a QR code has no text");
    // An absent level means position 1, "M". It is set for the other symbologies too, where
    // ComponentToJson does not write it.
    component.qr_level =
        static_cast<QrErrorLevel>(reader.Choice("qr_level", {"L", "M", "Q", "H"}, 1));
    component.show_text = !qr && reader.Flag("show_text", true);
    // Either key alone selects the field form, so giving "pipeline" without "field" is reported as
    // a missing field and not as a missing text.
    if (reader.Find("pipeline") || reader.Find("field")) {
      if (reader.Find("text")) Fail(where, "a barcode takes \"text\" or a field, not both");
      component.pipeline = reader.RequiredText("pipeline");
      component.field = reader.RequiredText("field");
      return;
    }
    component.text = reader.RequiredText("text");
    std::vector<MemoPiece> pieces;
    if (!ParseMemoText(component.text, pieces))
      Fail(reader.Where("text"), "a brace reference is malformed");
    // One literal piece means the text holds no reference, so the printed value is already known.
    // Text that mixes literals and references gives other pieces and skips the trial.
    if (pieces.size() == 1 && pieces[0].kind == MemoPiece::Kind::Literal) {
      try {
        // Encoded for its errors only; the result is dropped. The request is built from the
        // component, so the symbology and its options must be set before this point.
        render::EncodeBarcode(BarcodeRequest(component, pieces[0].text));
      } catch (const render::BarcodeError& error) {
        Fail(reader.Where("text"), error.what());
      }
    }
  }

  // Aggregates print where their rows have all been read: after a group,
  // at the end of a page, after the report.
  void ReadAggregate(const ObjectReader& reader, Component& component, const std::string& where) {
    // place_ is what the enclosing band's reader set. Other covers the title, page header, detail,
    // group headers, and the header and detail of a sub-report.
    if (place_ == BandPlace::Other)
      Fail(where,
           "an aggregate prints only in a group footer, the summary, the page footer or a "
           "sub-report's footer");
    // Required like the symbology: -1 is caught by the next check, before the function is compared
    // with Count.
    component.function = static_cast<AggregateFunction>(
        reader.Choice("function", {"count", "sum", "avg", "min", "max"}, -1));
    if (!reader.Find("function")) Fail(where, "\"function\" is missing");
    component.pipeline = reader.RequiredText("pipeline");
    component.field = reader.Text("field");
    // A count may go without a field; the other functions need one to work on.
    if (component.field.empty() && component.function != AggregateFunction::Count)
      Fail(where, "\"field\" is missing");
    // The default reset follows the band: "group" in a group footer, "page" in the page footer and
    // "report" in the summary.
    const AggregateReset fallback = place_ == BandPlace::GroupFooter  ? AggregateReset::Group
                                    : place_ == BandPlace::PageFooter ? AggregateReset::Page
                                                                      : AggregateReset::Report;
    if (place_ == BandPlace::SubReportFooter) {
      // It counts the rows of each printing of its sub-report.
      if (reader.Find("reset"))
        Fail(reader.Where("reset"), "an aggregate in a sub-report's footer has no reset");
      // This reset has no name in the template. It follows from the place alone, which is why
      // ComponentToJson writes none for it and reading the result gives it back.
      component.reset = AggregateReset::SubReport;
      component.display_format = reader.Text("display_format");
      return;
    }
    component.reset = static_cast<AggregateReset>(
        reader.Choice("reset", {"group", "page", "report"}, static_cast<int>(fallback)));
    // Only this pairing is refused. "page" or "report" in a group footer is accepted, while
    // "group" in the summary fails.
    if (component.reset == AggregateReset::Group && place_ != BandPlace::GroupFooter)
      Fail(reader.Where("reset"), "\"group\" is only for an aggregate in a group footer");
    component.display_format = reader.Text("display_format");
  }

  // Without the key the sub-report has no links. When there is a list, both names of each link are
  // required, and the array's order is kept.
  static void ReadLinks(const ObjectReader& reader, SubReport& sub_report) {
    const json* links = reader.Find("links");
    if (!links) return;
    const std::string where = reader.Where("links");
    if (!links->is_array()) Fail(where, "an array is expected");
    if (links->size() > kMaxLinks) Fail(where, "too many links");
    for (std::size_t index = 0; index < links->size(); ++index) {
      ObjectReader link((*links)[index], where + "[" + std::to_string(index) + "]");
      link.Allow({"master", "detail"});
      sub_report.links.push_back({link.RequiredText("master"), link.RequiredText("detail")});
    }
    // Tested only when there are links; a sub-report without any may name the same pipeline as its
    // master.
    if (!sub_report.links.empty() && SameName(sub_report.master_pipeline, sub_report.pipeline))
      Fail(reader.Where("master"), "a sub-report cannot be linked to its own pipeline");
  }

  // Groups are kept in the order of the array. Two groups on the same field are not refused here.
  void ReadGroups(const json& value, std::vector<Group>& groups) {
    if (!value.is_array()) Fail("template.groups", "an array is expected");
    if (value.size() > kMaxGroups) Fail("template.groups", "too many groups");
    for (std::size_t index = 0; index < value.size(); ++index) {
      ObjectReader reader(value[index], "template.groups[" + std::to_string(index) + "]");
      reader.Allow({"field", "new_page", "reprint_header", "keep_together", "header", "footer"});
      Group group;
      group.field = reader.RequiredText("field");
      group.new_page = reader.Flag("new_page", false);
      group.reprint_header = reader.Flag("reprint_header", false);
      group.keep_together = reader.Flag("keep_together", false);
      group.header = OptionalBand(reader, "header", 0);
      // Set after the header is read and reset before the next group, so an aggregate is accepted
      // in a group's footer but not in its header.
      place_ = BandPlace::GroupFooter;
      group.footer = OptionalBand(reader, "footer", 0);
      place_ = BandPlace::Other;
      groups.push_back(std::move(group));
    }
  }

  // Keeps the keys in the order of the array. Field names are only required to be non-empty;
  // whether the pipeline has such a field is not checked here.
  static std::vector<SortKey> ReadSort(const json& value) {
    if (!value.is_array()) Fail("template.sort", "an array is expected");
    if (value.size() > kMaxSortKeys) Fail("template.sort", "too many sort keys");
    std::vector<SortKey> keys;
    for (std::size_t index = 0; index < value.size(); ++index) {
      ObjectReader reader(value[index], "template.sort[" + std::to_string(index) + "]");
      reader.Allow({"field", "descending", "collation"});
      SortKey key;
      key.field = reader.RequiredText("field");
      key.descending = reader.Flag("descending", false);
      // An absent collation is position 0, "turkish"; TemplateToJson counts on that default and
      // writes only "binary".
      key.collation = static_cast<Collation>(reader.Choice("collation", {"turkish", "binary"}, 0));
      keys.push_back(std::move(key));
    }
    return keys;
  }

  // A page header or footer is placed while a page starts or ends; a
  // sub-report there could itself need a new page, without end.
  static void RefuseSubReports(const Band* band, const std::string& where) {
    // A missing band passes. Looking at the band's direct components is enough, because a
    // sub-report is the only component that can hold further bands.
    if (!band) return;
    for (const Component& component : band->components)
      if (component.kind == ComponentKind::SubReport)
        Fail(where, "a page header or footer cannot hold a sub-report");
  }

  // The page header and footer must leave room for the other bands, or no
  // page could ever take a row.
  static void CheckFits(const Template& result) {
    // On a page 297000 high with margins of 10000 at top and bottom the body is 277000. A header
    // of 200000 with a footer of 77000 fills it and is refused; a footer of 76999 passes.
    const int body =
        result.page.PageHeightUm() - result.page.margin_top_um - result.page.margin_bottom_um;
    const int header = result.page_header ? result.page_header->height_um : 0;
    const int footer = result.page_footer ? result.page_footer->height_um : 0;
    if (header + footer >= body)
      Fail("template", "the page header and footer leave no room on the page");
  }

  // Where the band being read prints, for the components that may print
  // only in some bands.
  enum class BandPlace { Other, GroupFooter, Summary, PageFooter, SubReportFooter };

  // Never reset, so the limit in ReadBand holds for the document as a whole.
  std::size_t component_count_ = 0;
  // Whoever reads a band with a place of its own sets this first and restores it afterwards; a
  // forgotten reset would let aggregates into the bands that follow.
  BandPlace place_ = BandPlace::Other;
};

// Writing: the inverse of reading, leaving out values equal to the defaults
// where that keeps templates short.
json FontToJson(const render::Font& font) {
  // Tenths go back to points: 105 is written as 10.5. The rounding in ReadFont removes any binary
  // error in such a fraction, so the size survives a round trip unchanged.
  return {{"family", font.family},       {"size_pt", font.size_tenths_pt / 10.0},
          {"bold", font.bold},           {"italic", font.italic},
          {"underline", font.underline}, {"color", ColorText(font.color)}};
}

// Declared ahead because ComponentToJson needs it for a sub-report's bands, and it calls
// ComponentToJson in turn.
json BandToJson(const Band& band);

// Must write only keys that AllowKeys accepts for the kind, or the result could not be read again.
// It expects a component as the reader leaves it: enum values index the tables below without a
// range check.
json ComponentToJson(const Component& component) {
  // These tables repeat the name lists passed to Choice while reading. A name added to or moved in
  // one must be changed in the other, or a template would be saved as one kind and read back as
  // another.
  static const char* const kKinds[] = {"label", "field",       "memo",      "variable",
                                       "line",  "rectangle",   "subreport", "aggregate",
                                       "image", "field_image", "barcode"};
  static const char* const kFits[] = {"stretch", "keep", "original"};
  static const char* const kSymbologies[] = {"code128", "ean13", "qr"};
  static const char* const kQrLevels[] = {"L", "M", "Q", "H"};
  static const char* const kFunctions[] = {"count", "sum", "avg", "min", "max"};
  static const char* const kResets[] = {"group", "page", "report"};
  static const char* const kAlignments[] = {"left", "center", "right"};
  static const char* const kVariables[] = {"page_number", "page_count", "page_n_of_m",
                                           "print_date",  "print_time", "print_date_time"};
  json value = {{"kind", kKinds[static_cast<int>(component.kind)]},
                {"left_um", component.left_um},
                {"top_um", component.top_um},
                {"width_um", component.width_um},
                {"height_um", component.height_um}};
  if (!component.name.empty()) value["name"] = component.name;
  switch (component.kind) {
    case ComponentKind::Label:
    case ComponentKind::Memo:
    case ComponentKind::Field:
    case ComponentKind::SystemVariable:
    case ComponentKind::Aggregate:
      value["font"] = FontToJson(component.font);
      value["alignment"] = kAlignments[static_cast<int>(component.alignment)];
      // The two kinds left out here do not accept these keys when read.
      if (component.kind != ComponentKind::SystemVariable &&
          component.kind != ComponentKind::Aggregate) {
        value["word_wrap"] = component.word_wrap;
        value["auto_height"] = component.auto_height;
      }
      break;
    case ComponentKind::Rectangle:
      value["filled"] = component.filled;
      value["fill_color"] = ColorText(component.fill_color);
      // A rectangle takes the pen keys of a line as well as its own fill.
      [[fallthrough]];
    case ComponentKind::Line:
      value["pen_width_um"] = component.pen_width_um;
      value["pen_color"] = ColorText(component.pen_color);
      break;
    case ComponentKind::Image:
    case ComponentKind::FieldImage:
      value["fit"] = kFits[static_cast<int>(component.fit)];
      // Without a pen the colour is left out along with the width, so a colour set on a borderless
      // image is not kept.
      if (component.pen_width_um > 0) {
        value["pen_width_um"] = component.pen_width_um;
        value["pen_color"] = ColorText(component.pen_color);
      }
      // At most one of the two is written, since ReadImage refuses an image with both. The
      // embedded form encodes the picture's stored file bytes again. A field image has neither and
      // gets its pipeline and field below.
      if (!component.image_key.empty())
        value["key"] = component.image_key;
      else if (component.image)
        value["data"] = sys::EncodeBase64(component.image->file);
      if (component.kind == ComponentKind::FieldImage) {
        value["pipeline"] = component.pipeline;
        value["field"] = component.field;
      }
      break;
    case ComponentKind::Barcode:
      value["symbology"] = kSymbologies[static_cast<int>(component.symbology)];
      value["font"] = FontToJson(component.font);
      // Exactly one of these keys is written, because ReadBarcode refuses "show_text" on a QR code
      // and "qr_level" on the others.
      if (component.symbology == BarcodeSymbology::Qr)
        value["qr_level"] = kQrLevels[static_cast<int>(component.qr_level)];
      else
        value["show_text"] = component.show_text;
      // An empty field marks a barcode with its own text; the field form cannot have one, since
      // ReadBarcode requires a name there.
      if (component.field.empty()) {
        value["text"] = component.text;
      } else {
        value["pipeline"] = component.pipeline;
        value["field"] = component.field;
      }
      break;
    case ComponentKind::SubReport:
      // The keys of a sub-report are written further down, from component.sub_report.
      break;
  }
  if (component.kind == ComponentKind::Label ||
      (component.kind == ComponentKind::Memo && component.parts.empty()))
    value["text"] = component.text;
  // The parts replace "text", which ReadMemo does not accept beside them. The separator is written
  // even when it is the default.
  if (component.kind == ComponentKind::Memo && !component.parts.empty()) {
    value["parts"] = component.parts;
    value["separator"] = component.separator;
  }
  if (component.visible_when) {
    static const char* const kTests[] = {"empty", "not_empty", "equals"};
    const VisibleWhen& condition = *component.visible_when;
    json when = {{"pipeline", condition.pipeline},
                 {"field", condition.field},
                 {"test", kTests[static_cast<int>(condition.test)]}};
    // Written even when empty, as "equals" requires the key; the other tests refuse it.
    if (condition.test == VisibilityTest::Equals) when["value"] = condition.value;
    value["visible_when"] = std::move(when);
  }
  if (component.kind == ComponentKind::Field) {
    value["pipeline"] = component.pipeline;
    value["field"] = component.field;
  }
  if (component.kind == ComponentKind::SystemVariable)
    value["variable"] = kVariables[static_cast<int>(component.variable)];
  if (component.kind == ComponentKind::Aggregate) {
    value["function"] = kFunctions[static_cast<int>(component.function)];
    value["pipeline"] = component.pipeline;
    // Left out when empty, which the reader accepts for a count.
    if (!component.field.empty()) value["field"] = component.field;
    // kResets has no entry for SubReport, so this test also keeps the index inside the table.
    if (component.reset != AggregateReset::SubReport)
      value["reset"] = kResets[static_cast<int>(component.reset)];
  }
  // Applies to whichever kind has a format set; the reader fills it for fields, system variables
  // and aggregates.
  if (!component.display_format.empty()) value["display_format"] = component.display_format;
  if (component.sub_report) {
    value["pipeline"] = component.sub_report->pipeline;
    if (!component.sub_report->master_pipeline.empty())
      value["master"] = component.sub_report->master_pipeline;
    // No links and an absent key read back the same, so an empty list is not written.
    if (!component.sub_report->links.empty()) {
      json links = json::array();
      for (const SubReportLink& link : component.sub_report->links)
        links.push_back({{"master", link.master_field}, {"detail", link.detail_field}});
      value["links"] = std::move(links);
    }
    // Recurses through BandToJson, as deep as the sub-reports nest. Bands that are null are left
    // out and read back as null.
    if (component.sub_report->header) value["header"] = BandToJson(*component.sub_report->header);
    if (component.sub_report->detail) value["detail"] = BandToJson(*component.sub_report->detail);
    if (component.sub_report->footer) value["footer"] = BandToJson(*component.sub_report->footer);
  }
  return value;
}

json BandToJson(const Band& band) {
  // Made an array from the start so that a band without components writes [] and not null, which
  // ReadBand would refuse.
  json components = json::array();
  for (const Component& component : band.components)
    components.push_back(ComponentToJson(component));
  json value = {{"height_um", band.height_um}, {"components", std::move(components)}};
  // False is the reader's default, so only true needs writing.
  if (band.keep_together) value["keep_together"] = true;
  return value;
}

}  // namespace

// A new TreeReader for each call gives every document its own component count and place. The
// result holds no reference to the document.
Template TemplateFromJson(const json& document) { return TreeReader().Read(document); }

// The result carries the version key that Read insists on and can be passed to TemplateFromJson
// again. The order of the assignments does not show in the output, as nlohmann::json keeps object
// keys sorted.
json TemplateToJson(const Template& report_template) {
  const PageSetup& page = report_template.page;
  json document = {{"kavrelin_template", kTemplateFormatVersion}, {"name", report_template.name}};
  if (!report_template.main_pipeline.empty())
    document["main_pipeline"] = report_template.main_pipeline;
  if (report_template.pdf_profile == render::PdfProfile::PdfA2b)
    document["pdf_profile"] = "PDF/A-2b";
  // The page is written in full, defaults included, so a saved template keeps its size and margins
  // even if the defaults in PageSetup change.
  document["page"] = {{"paper", page.paper_name},
                      {"width_um", page.width_um},
                      {"height_um", page.height_um},
                      {"orientation", page.landscape ? "landscape" : "portrait"},
                      {"margins_um",
                       {{"left", page.margin_left_um},
                        {"top", page.margin_top_um},
                        {"right", page.margin_right_um},
                        {"bottom", page.margin_bottom_um}}}};
  // Holds pointers to the owning pointers, because a unique_ptr cannot be copied into a table. The
  // template keeps ownership and a null band is skipped below.
  const std::pair<const char*, const std::unique_ptr<Band>*> bands[] = {
      {"title", &report_template.title},
      {"page_header", &report_template.page_header},
      {"detail", &report_template.detail},
      {"page_footer", &report_template.page_footer},
      {"summary", &report_template.summary}};
  for (const auto& [key, band] : bands)
    if (*band) document[key] = BandToJson(**band);
  if (!report_template.groups.empty()) {
    json groups = json::array();
    for (const Group& group : report_template.groups) {
      // "new_page" is written always, the other two flags only when true; the reader treats an
      // absent flag as false.
      json value = {{"field", group.field}, {"new_page", group.new_page}};
      if (group.reprint_header) value["reprint_header"] = true;
      if (group.keep_together) value["keep_together"] = true;
      if (group.header) value["header"] = BandToJson(*group.header);
      if (group.footer) value["footer"] = BandToJson(*group.footer);
      groups.push_back(std::move(value));
    }
    document["groups"] = std::move(groups);
  }
  // Tests whether a sort is set, not whether it has keys, so an empty list is written as an empty
  // array and stays distinct from no sort at all.
  if (report_template.sort) {
    json keys = json::array();
    for (const SortKey& key : *report_template.sort) {
      json value = {{"field", key.field}};
      if (key.descending) value["descending"] = true;
      if (key.collation == Collation::Binary) value["collation"] = "binary";
      keys.push_back(std::move(value));
    }
    document["sort"] = std::move(keys);
  }
  return document;
}

}  // namespace kavrelin::engine
