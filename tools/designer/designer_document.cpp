/*
 * Holds the state behind the designer page and answers its JSON requests: choosing a member and
 * query, checking a template, sampling a format, saving and importing. The constructor reads the
 * template, then calls UseData, which lists the stored queries and probes the member's data. Check
 * and Sample work on that probe, through the report engine they share. A malformed request throws
 * BadRequest in a helper and becomes a 400 answer, while faults in the template itself come back
 * in a normal 200 answer. Save and Import ask before they replace text the designer did not
 * expect.
 */
#include "tools/designer/designer_document.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/render/svg_page.h"
#include "platform/render/text_metrics.h"
#include "platform/report/layout_engine.h"
#include "platform/report/template_error.h"
#include "platform/report/template_json.h"
#include "platform/report/template_loader.h"
#include "platform/report/value_format.h"
#include "platform/sys/atomic_file.h"
#include "platform/sys/file_text.h"
#include "report/report_run.h"
#include "tools/command/command_line.h"
#include "tools/template/template_fit.h"

namespace kavrelin::tools {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kMeasuredRows = 200;  // the rows whose values size a dropped field
constexpr int kGuessed = 24;        // characters of a field's declared size, without rows
constexpr int kWidestUm = 80000;    // a dropped field is never wider

// A request the page should never send: answered 400 with the reason.
class BadRequest : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A misspelt key is refused, not ignored: "overwrit" gets a 400, where ignoring it would quietly
// act as if overwrite were false.
void OnlyKeys(const json& request, std::initializer_list<const char*> keys) {
  if (!request.is_object()) throw BadRequest("a JSON object is expected");
  const std::set<std::string> allowed(keys.begin(), keys.end());
  for (const auto& item : request.items())
    if (allowed.count(item.key()) == 0) throw BadRequest("unknown key \"" + item.key() + "\"");
}

// The result refers into request, so request must outlive it. The check covers only the outer
// shape; the content is left to the template loader.
const json& Tree(const json& request) {
  const auto found = request.find("template");
  if (found == request.end() || !found->is_object())
    throw BadRequest("\"template\" must be the template's JSON object");
  return *found;
}

// A member number or id as the page sends it: digits, as on the command line.
std::string NumberText(const json& request, const char* key, const std::string& fallback) {
  const auto found = request.find(key);
  // A missing key and an explicit null both mean "keep what there was". The fallback is returned
  // unchecked, which lets UseData pass "-1" for no item.
  if (found == request.end() || found->is_null()) return fallback;
  // Read whole: a narrower type would wrap 4294967297 round to query 1.
  std::string text = found->is_number_unsigned() ? std::to_string(found->get<std::uint64_t>())
                     : found->is_string()        ? found->get<std::string>()
                                                 : std::string("?");
  // A negative number, a fraction or another JSON type has become "?" above and fails here. An
  // empty string passes, and each caller decides what it means.
  if (!text.empty() && !IsNumberArgument(text))
    throw BadRequest(std::string("\"") + key + "\" must be a number");
  return text;
}

bool Flag(const json& request, const char* key) {
  const auto found = request.find(key);
  // Missing means false, so overwriting and replacing have to be asked for. The string "true" is
  // refused, not converted.
  if (found == request.end()) return false;
  if (!found->is_boolean()) throw BadRequest(std::string("\"") + key + "\" must be true or false");
  return found->get<bool>();
}

json Fault(const std::string& path, const std::string& reason) {
  return {{"path", path}, {"reason", reason}};
}

// A loader detail reads "PLACE: REASON".
json LoaderFault(const std::string& detail) {
  // Splits at the first colon and space, so a later one stays in the reason: "template.title: bad
  // value: x" gives path "template.title" and reason "bad value: x". Without a separator the fault
  // is placed on the whole template.
  const std::size_t colon = detail.find(": ");
  if (colon == std::string::npos) return Fault("template", detail);
  return Fault(detail.substr(0, colon), detail.substr(colon + 2));
}

// Records the band's path, then descends into the sub-reports among its components. A detail band
// inside the third component of the main detail becomes "template.detail.components[2].detail".
void BandPaths(const engine::Band* band, const std::string& where,
               std::map<const engine::Band*, std::string>& paths) {
  if (band == nullptr) return;
  paths[band] = where;
  for (std::size_t index = 0; index < band->components.size(); ++index) {
    const engine::SubReport* sub_report = band->components[index].sub_report.get();
    // Only components that hold a sub-report have bands of their own; the index still counts the
    // others, so the path matches the JSON array.
    if (sub_report == nullptr) continue;
    const std::string place = where + ".components[" + std::to_string(index) + "]";
    BandPaths(sub_report->header.get(), place + ".header", paths);
    BandPaths(sub_report->detail.get(), place + ".detail", paths);
    BandPaths(sub_report->footer.get(), place + ".footer", paths);
  }
}

// Maps band addresses to their places in the template's JSON. The keys are plain pointers, so the
// map is good only for this very template object and while it lives.
std::map<const engine::Band*, std::string> BandPaths(const engine::Template& report_template) {
  std::map<const engine::Band*, std::string> paths;
  BandPaths(report_template.title.get(), "template.title", paths);
  BandPaths(report_template.page_header.get(), "template.page_header", paths);
  BandPaths(report_template.detail.get(), "template.detail", paths);
  BandPaths(report_template.page_footer.get(), "template.page_footer", paths);
  BandPaths(report_template.summary.get(), "template.summary", paths);
  for (std::size_t index = 0; index < report_template.groups.size(); ++index) {
    const std::string where = "template.groups[" + std::to_string(index) + "]";
    BandPaths(report_template.groups[index].header.get(), where + ".header", paths);
    BandPaths(report_template.groups[index].footer.get(), where + ".footer", paths);
  }
  return paths;
}

const char* KindName(engine::ValueKind kind) {
  // Integer and Number look the same to the page. There is no default label, so a compiler can
  // warn when a kind is added; a value outside the list reads as text.
  switch (kind) {
    case engine::ValueKind::Integer:
    case engine::ValueKind::Number:
      return "number";
    case engine::ValueKind::DateTime:
      return "date-time";
    case engine::ValueKind::Memo:
      return "memo";
    case engine::ValueKind::Blob:
      return "blob";
    case engine::ValueKind::Text:
      break;
  }
  return "text";
}

std::optional<std::string> FileText(const std::string& path) {
  std::error_code error;
  // With the error_code form a path that cannot be examined counts as absent and does not throw. A
  // file that exists but cannot be read is left to ReadFileText.
  if (!fs::exists(path, error)) return std::nullopt;
  return sys::ReadFileText(path);
}

json ParseTemplate(const std::string& text, const std::string& where) {
  // The false argument turns off the parser's exceptions: bad text gives a discarded value, and
  // the message below can then say where the text came from. Valid JSON that is not an object,
  // such as [], is refused too.
  json tree = json::parse(text, nullptr, false);
  if (tree.is_discarded() || !tree.is_object())
    throw std::runtime_error(where +
                             " is not a template's JSON text (the designer edits that form)");
  return tree;
}

// Keeps the folder out of what is sent to the page.
std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

DesignerDocument::DesignerDocument(Tdm_DLLRapor& module, std::unique_ptr<TemplateStore> store,
                                   DesignerSource source)
    : module_(module), store_(std::move(store)), source_(std::move(source)) {
  // A file takes precedence over the item's stored template. A missing file or an item without a
  // template starts from a tree that holds just the format version.
  if (!source_.file.empty()) {
    // Kept as read, nullopt for a file that does not exist: Save compares the disk with it to
    // notice a change made elsewhere.
    disk_text_ = FileText(source_.file);
    opened_ = disk_text_ ? ParseTemplate(*disk_text_, source_.file)
                         : json{{"kavrelin_template", engine::kTemplateFormatVersion}};
  } else {
    const std::string stored = StoredTemplate(*store_, source_.run.item_id);
    opened_ =
        stored.empty()
            ? json{{"kavrelin_template", engine::kTemplateFormatVersion}}
            : ParseTemplate(stored, "the template of item " + std::to_string(source_.run.item_id));
  }
  // The empty request keeps the run from the command line. It comes last because UseData builds
  // its answer with Opening, which uses opened_ and source_.
  UseData(json::object());
}

DesignerDocument::~DesignerDocument() = default;

json DesignerDocument::Opening() const {
  json opening = {{"template", opened_},
                  {"member", source_.run.member},
                  {"sql", source_.run.sql_id},
                  {"pipelines", Pipelines()},
                  {"can_save", !source_.file.empty()}};
  // Null, not an empty name, tells the page that there is no file; the item below is null in the
  // same way when its id is negative.
  opening["file"] = source_.file.empty() ? json() : json(FileName(source_.file));
  opening["item"] = source_.run.item_id < 0 ? json() : json(source_.run.item_id);
  opening["queries"] = queries_;
  // The store's shared pictures an image may name by key.
  json pictures = json::array();
  for (const auto& [key, picture] : data_.pictures.by_key)
    pictures.push_back(
        {{"key", key}, {"description", picture.description}, {"problem", picture.problem}});
  opening["pictures"] = pictures;
  // Present only when the listing failed, so an empty list without it means that there are no
  // usable queries.
  if (!queries_problem_.empty()) opening["queries_error"] = queries_problem_;
  return opening;
}

json DesignerDocument::Pipelines() const { return pipelines_; }

// Each visible pipeline with its fields, their kinds and sizes, and how wide
// a field's values (among the first rows) and its name print in the
// default font, for a field dropped on a band.
json DesignerDocument::ListPipelines() {
  const std::unique_ptr<render::TextMetrics> metrics = render::CreateTextMetrics();
  const render::Font value_font;
  render::Font caption_font;
  caption_font.bold = true;
  json pipelines = json::array();
  for (const auto& [key, pipeline] : data_.pipelines) {
    if (!pipeline.visible) continue;
    engine::DBPipeline* found = module_.Rb_Rapor.FindPipeline(pipeline.name);
    engine::DataView* view = found != nullptr ? found->View() : nullptr;
    // A pipeline that failed to open is still listed with its declared columns, but its rows are
    // not touched.
    const bool readable = view != nullptr && view->Active() && pipeline.open_error.empty();
    json fields = json::array();
    for (std::size_t index = 0; index < pipeline.columns.size(); ++index) {
      const OfferedField& field = pipeline.columns[index];
      int widest = 0;
      // The columns come from the probe and the view from the engine, so the index is checked
      // against the view's own field count.
      if (readable && static_cast<int>(index) < view->FieldCount()) {
        const int column = static_cast<int>(index);
        int row = 0;
        // Stops after kMeasuredRows rows, so a long query does not hold up the page. Of three
        // values 900, 2400 and 1500 um wide, 2400 is kept.
        for (view->First(); !view->Eof() && row < kMeasuredRows; view->Next(), ++row)
          widest = std::max(widest, metrics->TextWidthUm(value_font, view->FieldText(column)));
        // The view is shared with the engine, so it is put back on its first row after measuring.
        view->First();
      }
      // Also reached when the rows hold only empty text. The width is then that of a run of zeros:
      // a size of 10 measures 10 of them, a size of 500 only 24.
      if (widest == 0 && field.size > 0)
        widest = metrics->TextWidthUm(
            value_font, std::string(static_cast<std::size_t>(std::min(field.size, kGuessed)), '0'));
      // width_um is capped at kWidestUm, so 95000 is sent as 80000; caption_um is sent as
      // measured, in the bold font.
      fields.push_back({{"name", field.name},
                        {"kind", KindName(field.kind)},
                        {"size", field.size},
                        {"width_um", std::min(widest, kWidestUm)},
                        {"caption_um", metrics->TextWidthUm(caption_font, field.name)}});
    }
    pipelines.push_back({{"name", pipeline.name}, {"fields", std::move(fields)}});
    if (!pipeline.open_error.empty()) pipelines.back()["open_error"] = pipeline.open_error;
  }
  return pipelines;
}

json DesignerDocument::ListStoredQueries() {
  // A text of its own, with no variable: nothing the page sends reaches it.
  oracle::OracleDataSet listed(module_.euOracleSession, "designer_queries");
  // Reads the whole list on the module's session; the fields are declared before Open so that the
  // loop can fetch them by name.
  listed.SQL().Add("select SQLID, SQLADI, ACIKLAMA from rapor.rb_sql order by SQLID");
  listed.DeclareField({"SQLID", oracle::FieldType::Number});
  listed.DeclareField({"SQLADI", oracle::FieldType::String, 50});
  listed.DeclareField({"ACIKLAMA", oracle::FieldType::String, 500});
  listed.Open();
  json queries = json::array();
  for (listed.First(); !listed.Eof(); listed.Next()) {
    // The id as the page sends it back (digits): a driver may give "3.0".
    const std::optional<int32_t> id = StoredQueryId(listed.FieldByName("SQLID").AsString());
    if (!id || *id < 0) continue;  // no run can use it
    queries.push_back({{"id", std::to_string(*id)},
                       {"name", listed.FieldByName("SQLADI").AsString()},
                       {"description", listed.FieldByName("ACIKLAMA").AsString()}});
  }
  listed.Close();
  return queries;
}

DesignerAnswer DesignerDocument::UseData(const json& request) {
  try {
    OnlyKeys(request, {"member", "sql", "item"});
    // Works on a copy: source_ is assigned after the last check, so a refused request leaves the
    // current run in place.
    PreviewRun run = source_.run;
    run.member = NumberText(request, "member", run.member);
    run.sql_id = NumberText(request, "sql", run.sql_id);
    // Without an "item" key the current id comes back as text, "-1" when there is none. An empty
    // string from the page also means no item, so both give -1 below.
    const std::string item = NumberText(request, "item", std::to_string(run.item_id));
    run.item_id = item.empty() || item == "-1" ? -1 : std::stoi(item);
    // An empty "sql" is allowed, while an empty "member" is not: a run is always made for one
    // member.
    if (run.member.empty()) throw BadRequest("a member number is needed");
    source_.run = run;
  } catch (const BadRequest& error) {
    return {400, {{"error", error.what()}}};
  }
  // Read again at each "Use", so a query the administrator added meanwhile
  // is offered.
  queries_problem_.clear();
  // A failed listing does not end the request: the reason goes to the page and the member's data
  // is still probed.
  try {
    queries_ = ListStoredQueries();
  } catch (const std::exception& error) {
    queries_problem_ = "the stored queries cannot be listed: " + engine::ErrorText(error);
    queries_ = json::array();
  }
  // The probe before is put away first: probes restore the toolkit in turn.
  data_ = MemberData();
  data_problem_.clear();
  try {
    // The order matters: ListPipelines reads data_ and the views that the probe set up.
    data_ = ProbeMember(module_, source_.run);
    pipelines_ = ListPipelines();
  } catch (const std::exception& error) {
    // The answer is still 200. Check looks at this text, reports it as a fault and leaves the
    // layout out until a later UseData succeeds.
    data_problem_ = engine::ErrorText(error);
    pipelines_ = json::array();
  }
  json answer = Opening();
  // opened_ is the template as it was first read; sending it again could replace the edits the
  // page holds by now.
  answer.erase("template");
  return {200, std::move(answer)};
}

DesignerAnswer DesignerDocument::Check(const json& request) {
  const auto started = std::chrono::steady_clock::now();
  std::size_t page_index = 0;
  std::string text;
  try {
    OnlyKeys(request, {"template", "page"});
    // Turned back into text because the loader and the engine both take the template in that form.
    text = Tree(request).dump();
    const auto page = request.find("page");
    if (page != request.end()) {
      // Only an index from 0 up is accepted; one beyond the last page is moved to the last page
      // further down.
      if (!page->is_number_unsigned()) throw BadRequest("\"page\" must be a page index");
      page_index = page->get<std::size_t>();
    }
  } catch (const BadRequest& error) {
    return {400, {{"error", error.what()}}};
  }
  json faults = json::array();
  std::shared_ptr<const engine::Template> report_template;
  try {
    // A format error becomes one fault at its place, and report_template stays null, which skips
    // the fit check and the layout.
    report_template = engine::LoadSharedTemplate(text);
  } catch (const engine::TemplateFormatError& error) {
    faults.push_back(LoaderFault(error.Detail()));
  }
  // Defaults for an answer without a layout, so the page finds these keys even when the template
  // does not load.
  json answer = {{"page_count", 0}, {"page", 0}, {"bands", json::array()}};
  // An empty path marks a fault that belongs to the data or the run and not to a component.
  if (!data_problem_.empty()) faults.push_back(Fault("", data_problem_));
  if (report_template && data_problem_.empty()) {
    // Faults found here do not stop the layout: the page can show the report and its faults
    // together.
    for (const TemplateFault& fault : FitFaults(*report_template, data_.pipelines, data_.pictures))
      faults.push_back(Fault(fault.path, fault.reason));
    for (const std::string& problem : data_.run_problems) faults.push_back(Fault("", problem));
    if (!data_.has_rows)
      faults.push_back(Fault("", "the stored query gives no row for member " + source_.run.member +
                                     ": a run would show \"" + kNoRowsMessage + "\""));
    try {
      // From here on the engine holds the template being checked; the layout and the band paths
      // below both come from it.
      module_.Rb_Rapor.LoadFromBytes(text);
      std::vector<engine::BandPlace> places;
      const render::Document document = module_.Rb_Rapor.Generate(&places);
      if (!document.pages.empty()) {
        // Deleting content can leave fewer pages than the one on view: index 5 of a 3-page report
        // becomes 2. The test for an empty document above keeps size() - 1 from wrapping round.
        page_index = std::min(page_index, document.pages.size() - 1);
        const render::Page& page = document.pages[page_index];
        const std::unique_ptr<render::TextMetrics> metrics = render::CreateTextMetrics();
        answer["svg"] = render::PageSvg(page, *metrics);
        answer["page_width_um"] = page.width_um;
        answer["page_height_um"] = page.height_um;
        answer["page_count"] = document.pages.size();
        answer["page"] = page_index;
        // Built from the engine's current template, since the places point at its bands and the
        // lookup goes by address. Paths taken from another copy of the template would not match.
        const auto paths = BandPaths(module_.Rb_Rapor.CurrentTemplate());
        for (const engine::BandPlace& place : places) {
          // places covers the whole document, while the page draws one sheet, so bands on other
          // pages are left out.
          if (static_cast<std::size_t>(place.page_index) != page_index) continue;
          const auto path = paths.find(place.band);
          if (path == paths.end()) continue;
          answer["bands"].push_back({{"path", path->second},
                                     {"left_um", place.left_um},
                                     {"top_um", place.top_um},
                                     {"width_um", place.width_um},
                                     {"height_um", place.height_um}});
        }
      }
    } catch (const std::exception& error) {
      // A template that loads can still fail in the layout. The message joins the faults already
      // found, and the answer keeps its defaults or whatever was set before the failure.
      faults.push_back(Fault("template", engine::ErrorText(error)));
    }
  }
  answer["faults"] = std::move(faults);
  answer["elapsed_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return {200, std::move(answer)};
}

DesignerAnswer DesignerDocument::Sample(const json& request) {
  std::string format, pipeline_name, field_name;
  try {
    OnlyKeys(request, {"format", "pipeline", "field"});
    // Each key is optional and leaves its string empty when missing; a value of another type is
    // refused.
    for (auto [key, target] : {std::pair{"format", &format}, std::pair{"pipeline", &pipeline_name},
                               std::pair{"field", &field_name}}) {
      const auto found = request.find(key);
      if (found == request.end()) continue;
      if (!found->is_string()) throw BadRequest(std::string("\"") + key + "\" must be a string");
      *target = found->get<std::string>();
    }
  } catch (const BadRequest& error) {
    return {400, {{"error", error.what()}}};
  }
  // Only a pipeline the member's run offers, read by name, never a query.
  engine::DBPipeline* pipeline =
      pipeline_name.empty() ? nullptr : module_.Rb_Rapor.FindPipeline(pipeline_name);
  engine::DataView* view = pipeline != nullptr ? pipeline->View() : nullptr;
  // -1 stands for no such pipeline, no view, or one that is not open; the request then falls
  // through to the made-up samples below.
  const int index = view != nullptr && view->Active() ? pipeline->FieldIndex(field_name) : -1;
  if (index >= 0) {
    // Takes the first row wherever the last layout or measurement left the view. With no rows the
    // value is null and the sample empty.
    view->First();
    if (view->Eof()) return {200, {{"value", nullptr}, {"sample", ""}}};
    const std::string value = view->FieldText(index);
    return {
        200,
        {{"value", value}, {"sample", engine::FormatValue(value, view->FieldKind(index), format)}}};
  }
  // Without a field the format itself tells the kind: "#" or "0" marks a number format, so "0.00"
  // is tried on 1234567.5, while "dd.mm.yyyy" has neither and is tried on the current time.
  if (format.find_first_of("#0") != std::string::npos) {
    const std::string value = "1234567.5";
    return {200,
            {{"value", value},
             {"sample", engine::FormatValue(value, engine::ValueKind::Number, format)}}};
  }
  // The document is used under the server's one lock, so the shared tm of
  // localtime is not raced.
  const std::time_t now = std::time(nullptr);
  return {200,
          {{"value", nullptr}, {"sample", engine::FormatDateTime(*std::localtime(&now), format)}}};
}

// The one text form for both Save and Import: indented by two spaces, with a final newline.
// Because it is the same each time, Import can compare it directly with the stored text.
std::string DesignerDocument::SavedText(const json& tree) { return tree.dump(2) + "\n"; }

DesignerAnswer DesignerDocument::Save(const json& request) {
  std::string text;
  bool overwrite = false;
  try {
    OnlyKeys(request, {"template", "overwrite"});
    text = SavedText(Tree(request));
    overwrite = Flag(request, "overwrite");
  } catch (const BadRequest& error) {
    return {400, {{"error", error.what()}}};
  }
  // Without a file there is nowhere to save, which is a matter of how the designer was started;
  // hence 409 and not 400.
  if (source_.file.empty())
    return {409, {{"error", "the designer was opened on an item, not a file: import instead"}}};
  const std::string name = FileName(source_.file);
  try {
    // Both sides are optional texts. A new file that still does not exist compares equal and is
    // written; one that has appeared, changed or been deleted meanwhile is a conflict unless
    // overwrite is set.
    if (FileText(source_.file) != disk_text_ && !overwrite) {
      return {409,
              {{"conflict", true},
               {"error", name + " was changed on disk since the designer read or saved it"}}};
    }
    sys::WriteContentAtomically(source_.file, text);
  } catch (const std::exception& error) {
    return {500, {{"error", engine::ErrorText(error)}}};
  }
  // Moved forward only after the write succeeded. After a failed write the old text stays the
  // basis for comparison, and the next save still notices changes by others.
  disk_text_ = text;
  return {200, {{"saved", name}, {"bytes", text.size()}}};
}

DesignerAnswer DesignerDocument::Import(const json& request) {
  std::string text;
  // Starts as the opened item and is replaced by the request's "item" when that is given, without
  // changing the run. With neither it is -1 and refused below.
  int item_id = source_.run.item_id;
  bool replace = false;
  try {
    OnlyKeys(request, {"template", "item", "replace"});
    text = SavedText(Tree(request));
    const std::string item = NumberText(request, "item", "");
    if (!item.empty()) item_id = std::stoi(item);
    if (item_id < 0) throw BadRequest("which item: give its id");
    replace = Flag(request, "replace");
  } catch (const BadRequest& error) {
    return {400, {{"error", error.what()}}};
  }
  const std::string item = std::to_string(item_id);
  try {
    // Runs before the stored text is looked at, so a template that does not fit is answered with
    // its problems and never with the question about replacing.
    const std::vector<std::string> problems =
        ImportProblems(*store_, item_id, text, "the template", source_.run.member);
    if (!problems.empty())
      return {422,
              {{"error", "the template does not fit item " + item + "; not imported"},
               {"problems", problems}}};
    const std::string stored = StoredTemplate(*store_, item_id);
    // An empty item or one that already holds this very text needs no question. Otherwise the
    // first request gets 409 with "confirm", and the page repeats it with "replace" set to true.
    if (!stored.empty() && stored != text && !replace) {
      return {409,
              {{"confirm", true},
               {"error", "item " + item + " already holds a template (" +
                             std::to_string(stored.size()) + " bytes); replace it?"}}};
    }
    // Reached only with no problems found and the replacement settled; a failure in the store
    // becomes a 500 answer with its text.
    store_->WriteTemplate(item_id, text);
  } catch (const std::exception& error) {
    return {500, {{"error", engine::ErrorText(error)}}};
  }
  return {200, {{"imported", item_id}, {"store", store_->Name()}}};
}

}  // namespace kavrelin::tools
