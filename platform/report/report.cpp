/*
 * Turns a stored template and the owner's pipelines into a laid-out document, then writes it to a
 * file or shows it in the preview. Loading parses the template bytes and checks that the pipelines
 * they use can be found before the template is taken into use. Generate checks those names again,
 * reads the stored pictures, opens the pipelines, runs the layout and ends the pipelines; Print
 * works on the document that comes back. Until a template is loaded, a layout built from OwnDesign
 * takes its place.
 */
#include "platform/report/report.h"

#include <algorithm>
#include <exception>

#include "platform/render/document_writer.h"
#include "platform/render/text_metrics.h"
#include "platform/report/layout_engine.h"
#include "platform/report/name_match.h"
#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"
#include "platform/report/template_model.h"
#include "platform/sys/diagnostic_log.h"
#include "platform/sys/user_wait.h"
#include "platform/ui/toolkit.h"

namespace kavrelin::engine {
namespace {

constexpr const char* kPreviewCaption = "Print Preview";

// The report's own layout, used until a template is loaded: the empty bands
// the report component was designed with. Empty bands print nothing, so the
// dynamic print height changes nothing here.
std::unique_ptr<Template> OwnLayout(const OwnLayoutSettings& design) {
  // Only the four band heights are taken from the design; its parameters, global programs and
  // dynamic height flags do not reach the template.
  auto layout = std::make_unique<Template>();
  layout->name = "Report";
  layout->title = std::make_unique<Band>(Band{design.title.height_um, {}});
  layout->page_header = std::make_unique<Band>(Band{design.header.height_um, {}});
  layout->detail = std::make_unique<Band>(Band{design.detail.height_um, {}});
  layout->page_footer = std::make_unique<Band>(Band{design.footer.height_um, {}});
  return layout;
}

std::tm Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The two platforms take these arguments in opposite order: result first on Windows, time first
  // in POSIX.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

}  // namespace

// Defined here, where Template is a complete type, because the header only declares it and
// own_layout_ must be able to delete one.
Report::Report() = default;
Report::~Report() = default;

void Report::AddPipeline(DBPipeline* pipeline) {
  if (pipeline) pipelines_.push_back(pipeline);
}

bool Report::HasTemplate() const { return template_ != nullptr; }

// The own layout is built on first use and kept, so the reference stays good only until the next
// Generate drops it or, for a loaded template, until another load replaces it.
const Template& Report::CurrentTemplate() const {
  if (template_) return *template_;
  if (!own_layout_) own_layout_ = OwnLayout(OwnDesign);
  return *own_layout_;
}

// Added pipelines are searched in the order they were added, so the first visible match wins over
// a later one of the same name. MainPipeline comes last and is found even if it was never added.
DBPipeline* Report::FindPipeline(const std::string& name) const {
  for (DBPipeline* pipeline : pipelines_)
    if (pipeline->Visible && SameName(pipeline->Name(), name)) return pipeline;
  if (MainPipeline && MainPipeline->Visible && SameName(MainPipeline->Name(), name))
    return MainPipeline;
  return nullptr;
}

void Report::CheckPipelines(const Template& candidate) const {
  for (const std::string& name : UsedPipelines(candidate))
    if (!FindPipeline(name))
      throw TemplateFormatError("the pipeline \"" + name + "\" is not available");
}

void Report::LoadFromBytes(const std::string& bytes) {
  std::shared_ptr<const Template> loaded = LoadSharedTemplate(bytes);
  CheckPipelines(*loaded);
  // Assigned only after parsing and the pipeline check have passed, so a failed load leaves the
  // previous template in use.
  template_ = std::move(loaded);
}

void Report::LoadFromDatabase(const std::string& name) {
  DBPipeline* pipeline = DatabaseSettings.data_pipeline;
  DataView* view = pipeline ? pipeline->View() : nullptr;
  if (!view) throw ReportError(kErrorReadingTemplate);
  try {
    if (!view->Active()) view->Open();
  } catch (const std::exception& error) {
    sys::Diagnostic("the template's pipeline could not be opened: " + std::string(error.what()));
    throw ReportError(kErrorReadingTemplate);
  }
  // The indexes are looked up after the view is open; a negative one means the field is missing.
  const int name_index = pipeline->FieldIndex(DatabaseSettings.name_field);
  const int template_index = pipeline->FieldIndex(DatabaseSettings.template_field);
  if (name_index < 0 || template_index < 0) throw ReportError(kErrorReadingTemplate);
  const ValueKind kind = view->FieldKind(template_index);
  if (kind != ValueKind::Memo && kind != ValueKind::Blob) throw ReportError(kCannotStoreTemplate);
  // The row the caller stands on wins (the explorer has found it by folder
  // and type as well); otherwise the first row of that name.
  if (view->Eof() || !SameName(view->FieldText(name_index), name)) {
    // The search moves the caller's view: it ends on the row found, or at the end when there is
    // none.
    view->First();
    while (!view->Eof() && !SameName(view->FieldText(name_index), name)) view->Next();
    if (view->Eof()) throw ReportError(kRecordNotFound + name);
  }
  LoadFromBytes(view->FieldText(template_index));
}

// A main pipeline named by the template takes precedence; if that name is not found the result is
// null, with no fall back to MainPipeline.
DBPipeline* Report::ResolveMainPipeline() const {
  const Template& current = CurrentTemplate();
  if (!current.main_pipeline.empty()) return FindPipeline(current.main_pipeline);
  return MainPipeline;
}

render::Document Report::Generate(std::vector<BandPlace>* band_places) {
  own_layout_.reset();  // OwnDesign may have changed since the last run
  const Template& current = CurrentTemplate();
  CheckPipelines(current);
  DBPipeline* main = ResolveMainPipeline();
  std::vector<DBPipeline*> used;
  // The main pipeline goes first and duplicates are left out, so each is opened and ended once:
  // main Orders with used names Orders and Lines gives Orders, Lines.
  if (main) used.push_back(main);
  for (const std::string& name : UsedPipelines(current)) {
    DBPipeline* pipeline = FindPipeline(name);
    if (std::find(used.begin(), used.end(), pipeline) == used.end()) used.push_back(pipeline);
  }
  // Read before any pipeline opens: a store that cannot give them ends the
  // run with nothing to put back.
  const StoredPictures pictures = ReadStoredPictures(current, Images);
  for (DBPipeline* pipeline : used) pipeline->OpenForReport();
  const std::unique_ptr<render::TextMetrics> metrics = render::CreateTextMetrics();
  LayoutRequest request;
  // The request holds plain pointers to the template, metrics and pictures, which must all live
  // until LayOutReport returns.
  request.report_template = &current;
  request.main_pipeline = main;
  request.find_pipeline = [this](const std::string& name) { return FindPipeline(name); };
  request.metrics = metrics.get();
  request.stored_pictures = &pictures;
  request.print_time = FixedPrintTime ? *FixedPrintTime : Now();
  request.two_pass = TwoPass;
  request.title = current.name.empty() ? Printer.document_name : current.name;
  request.band_places = band_places;
  render::Document document;
  try {
    document = LayOutReport(request);
  } catch (...) {
    // Linked views go back on their rows whatever stopped the layout.
    for (DBPipeline* pipeline : used) {
      // A failure to end one pipeline is swallowed so that the others are still ended and the
      // layout's own error is the one rethrown.
      try {
        pipeline->EndReport();
      } catch (const std::exception&) {
      }
    }
    throw;
  }
  // After a successful layout an error from EndReport is not swallowed; it reaches the caller
  // instead of the document.
  for (DBPipeline* pipeline : used) pipeline->EndReport();
  return document;
}

void Report::Print() {
  const render::Document document = Generate();
  // Only File skips the preview; Screen and Printer both go on to it.
  if (Device == DeviceType::File) return render::WriteDocument(document, OutputFile);
  ui::PreviewOptions options;
  options.caption = kPreviewCaption;
  options.maximized = Preview.maximized;
  options.zoom_percent = Preview.zoom_percent;
  options.outline_enabled = Outline.enabled;
  options.outline_visible = Outline.visible_at_open;
  options.text_search_enabled = Preview.text_search_enabled;
  options.default_search_text = Preview.default_search_text;
  options.print_job_name = JobName.empty() ? document.title : JobName;
  // Stays in force until ShowPreview has returned, as it is destroyed at the end of the function.
  const sys::UserWaitScope waiting;
  ui::CurrentToolkit().ShowPreview(document, options);
}

}  // namespace kavrelin::engine
