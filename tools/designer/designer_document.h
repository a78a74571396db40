// The designer's document: the template being edited, on a logged-on data
// module. Every edit comes here whole (the page sends the template tree):
// the strict loader and the store fit answer with each fault at its place,
// and the layout engine lays the report out for the chosen member, so the
// page shows what a run would print. The module's session stays read-only;
// only an import reaches the store's writable connection (template_store.h).
// Not thread safe: the server calls it under one lock.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tools/template/template_session.h"
#include "tools/template/template_store.h"

namespace kavrelin {
class Tdm_DLLRapor;
}

namespace kavrelin::tools {

// What the designer was opened on.
struct DesignerSource {
  std::string file;  // the template file, or empty (the item's stored template)
  PreviewRun run;    // member, stored query (or the item's own), item
};

// An answer for the page: JSON, and the HTTP status it goes with.
struct DesignerAnswer {
  int status = 200;
  nlohmann::json body;
};

class DesignerDocument {
 public:
  // The module must be logged on and outlive the document; store is where
  // an import writes (through its own connection). Reads the file, or the
  // item's stored template, and takes the member's data; throws
  // std::runtime_error when neither can be read.
  DesignerDocument(Tdm_DLLRapor& module, std::unique_ptr<TemplateStore> store,
                   DesignerSource source);
  ~DesignerDocument();
  DesignerDocument(const DesignerDocument&) = delete;
  DesignerDocument& operator=(const DesignerDocument&) = delete;

  // The document as it was opened: the template, the file's name, the
  // member, query and item, the pipelines with their fields, and the
  // store's stored queries (id, name, description) to choose from.
  nlohmann::json Opening() const;
  // {"member", "sql", "item"}: takes another member's (or query's) data.
  DesignerAnswer UseData(const nlohmann::json& request);
  // {"template", "page"}: the faults, and page `page` laid out as SVG with
  // the place of every band printed on it.
  DesignerAnswer Check(const nlohmann::json& request);
  // {"template", "overwrite"}: writes the file in the project's JSON form;
  // refuses (409) when the file changed on disk since it was read or last
  // saved, unless overwrite is true.
  DesignerAnswer Save(const nlohmann::json& request);
  // {"template", "item", "replace"}: the checks of "template import", then
  // the store; asks (409) before it replaces a stored template, unless
  // replace is true.
  DesignerAnswer Import(const nlohmann::json& request);

  // {"format", "pipeline", "field"}: the format applied to the field's value
  // in the member's first row, or to a sample number or the time now when
  // no field is named, for the panel's live sample.
  DesignerAnswer Sample(const nlohmann::json& request);

  // The text a template tree is saved as: keys in a fixed (sorted) order,
  // indented, as the template tools write templates.
  static std::string SavedText(const nlohmann::json& tree);

 private:
  nlohmann::json Pipelines() const;
  nlohmann::json ListPipelines();
  // rb_sql's ids with their names and descriptions (never their SQL), read
  // through the module's read-only session.
  nlohmann::json ListStoredQueries();

  Tdm_DLLRapor& module_;
  std::unique_ptr<TemplateStore> store_;
  DesignerSource source_;
  nlohmann::json opened_;                 // the template tree as read
  std::optional<std::string> disk_text_;  // the file as last read or written; none: absent
  MemberData data_;
  nlohmann::json pipelines_;     // ListPipelines of the member's data
  nlohmann::json queries_;       // ListStoredQueries, as last read
  std::string queries_problem_;  // why they could not be read, or empty
  std::string data_problem_;     // why the member's data could not be taken, or empty
};

}  // namespace kavrelin::tools
