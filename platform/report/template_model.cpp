/*
 * Gathers the pipeline names a template refers to by walking its bands, and turns a barcode
 * component into an encoder request. The walk goes down through sub-reports, and one list of names
 * passes through it by reference, so a name met in several bands is entered once. Memo and barcode
 * texts are reached through MemoTexts and parsed for their field references.
 */
#include "platform/report/template_model.h"

#include "platform/report/memo_text.h"
#include "platform/report/name_match.h"

namespace kavrelin::engine {
namespace {

// An empty name adds nothing. Of names that SameName holds equal, the spelling met first stays.
void Use(const std::string& name, std::vector<std::string>& names) {
  if (name.empty()) return;
  for (const std::string& known : names)
    if (SameName(known, name)) return;
  names.push_back(name);
}

// Appends in component order and recurses into sub-report bands; an absent band adds nothing.
void CollectBand(const Band* band, std::vector<std::string>& names) {
  if (!band) return;
  for (const Component& component : band->components) {
    if (component.kind == ComponentKind::Field || component.kind == ComponentKind::Aggregate ||
        component.kind == ComponentKind::FieldImage ||
        (component.kind == ComponentKind::Barcode && !component.field.empty()))
      Use(component.pipeline, names);
    // A barcode that names a field takes its value from there, so its text is not searched.
    if (component.kind == ComponentKind::Memo ||
        (component.kind == ComponentKind::Barcode && component.field.empty())) {
      for (const std::string* text : MemoTexts(component)) {
        std::vector<MemoPiece> pieces;
        // A text that does not parse adds no names and raises no error here.
        if (ParseMemoText(*text, pieces))
          for (const MemoPiece& piece : pieces)
            if (piece.kind == MemoPiece::Kind::Field) Use(piece.pipeline, names);
      }
    }
    if (component.visible_when) Use(component.visible_when->pipeline, names);
    if (component.sub_report) {
      Use(component.sub_report->pipeline, names);
      Use(component.sub_report->master_pipeline, names);
      CollectBand(component.sub_report->header.get(), names);
      CollectBand(component.sub_report->detail.get(), names);
      CollectBand(component.sub_report->footer.get(), names);
    }
  }
}

}  // namespace

// The pointers refer into the component, so they hold only while it lives and its texts stay
// unchanged. Without parts the result is the one text, even an empty one.
std::vector<const std::string*> MemoTexts(const Component& component) {
  std::vector<const std::string*> texts;
  if (component.parts.empty()) texts.push_back(&component.text);
  for (const std::string& part : component.parts) texts.push_back(&part);
  return texts;
}

render::BarcodeRequest BarcodeRequest(const Component& component, std::string value) {
  render::BarcodeRequest request;
  request.symbology = component.symbology;
  request.qr_level = component.qr_level;
  request.value = std::move(value);
  request.show_text = component.show_text;
  return request;
}

std::vector<std::string> UsedPipelines(const Template& report_template) {
  std::vector<std::string> names;
  // Goes in first, so a named main pipeline heads the list: main A with a detail sub-report on B
  // gives A, B.
  Use(report_template.main_pipeline, names);
  for (const Band* band : {report_template.title.get(), report_template.page_header.get(),
                           report_template.detail.get(), report_template.page_footer.get(),
                           report_template.summary.get()})
    CollectBand(band, names);
  for (const Group& group : report_template.groups) {
    CollectBand(group.header.get(), names);
    CollectBand(group.footer.get(), names);
  }
  return names;
}

}  // namespace kavrelin::engine
