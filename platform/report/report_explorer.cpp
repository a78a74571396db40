/*
 * Finds a stored report item by name, folder and type, then has the designer's report load that
 * template and show it on the screen. The full check of pipelines and fields runs until it has
 * passed once, which validated_ remembers; the few things the search itself needs are checked on
 * later calls too. Unusable settings or a missing item end in a plain return, while errors from
 * loading or printing reach the caller.
 */
#include "platform/report/report_explorer.h"

#include <cstdlib>
#include <exception>

#include "platform/report/name_match.h"
#include "platform/sys/diagnostic_log.h"

namespace kavrelin::engine {
namespace {

constexpr int kReportItemType = 1;

// Opens a pipeline's data when closed; false when it cannot.
bool OpenQuietly(DBPipeline* pipeline) {
  if (!pipeline || !pipeline->View()) return false;
  try {
    if (!pipeline->View()->Active()) pipeline->View()->Open();
  } catch (const std::exception& error) {
    sys::Diagnostic("pipeline " + pipeline->UserName + " could not be opened: " + error.what());
    return false;
  }
  // Active is asked again because Open may return without an exception and still leave the view
  // closed.
  return pipeline->View()->Active();
}

bool HasFields(const DBPipeline& pipeline, std::initializer_list<const std::string*> names) {
  for (const std::string* name : names)
    if (pipeline.FieldIndex(*name) < 0) return false;
  return true;
}

// Compares as numbers, so a field text of "1.0" matches 1. Empty text does not match even 0,
// because strtod then consumes nothing and end stays at the start.
bool ReadsAs(const DataView& view, int index, long long expected) {
  const std::string text = view.FieldText(index);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && value == static_cast<double>(expected);
}

}  // namespace

void ReportExplorer::PrintToScreen(const std::string& item_name, int folder_id) {
  if (ValidateSettings && !validated_) {
    if (!Designer || !Designer->DesignReport || !ItemPipeline) return;
    if (!OpenQuietly(FolderPipeline) || !OpenQuietly(ItemPipeline)) return;
    const FolderFieldNames& folder = FolderFields;
    const ItemFieldNames& item = ItemFields;
    if (!HasFields(*FolderPipeline, {&folder.folder_id, &folder.name, &folder.parent_id})) return;
    if (!HasFields(*ItemPipeline, {&item.name, &item.folder_id, &item.modified, &item.size,
                                   &item.template_field, &item.item_id, &item.deleted}))
      return;
    // Set only after all checks pass, so a failed validation is tried again on the next call.
    validated_ = true;
  }
  // Without validation nothing above has been checked; what the steps below
  // need still is, so that they end silently rather than fail.
  if (!Designer || !Designer->DesignReport || !OpenQuietly(ItemPipeline)) return;
  DataView& view = *ItemPipeline->View();
  const int folder_index = ItemPipeline->FieldIndex(ItemFields.folder_id);
  const int type_index = ItemPipeline->FieldIndex(ItemFields.item_type);
  const int name_index = ItemPipeline->FieldIndex(ItemFields.name);
  if (folder_index < 0 || type_index < 0 || name_index < 0) return;
  // The scan starts from the first row wherever the view stood, and it leaves the view on the
  // matching row or at the end.
  view.First();
  while (!view.Eof() &&
         !(ReadsAs(view, folder_index, folder_id) && ReadsAs(view, type_index, kReportItemType) &&
           SameName(view.FieldText(name_index), item_name)))
    view.Next();
  if (view.Eof()) {
    // No message for the user, as always; the log says why.
    sys::Diagnostic("report item \"" + item_name + "\" is not printed: no item of folder " +
                    std::to_string(folder_id) + " and type " + std::to_string(kReportItemType) +
                    " has that name");
    return;
  }
  Report& report = *Designer->DesignReport;
  report.LoadFromDatabase(item_name);
  report.Device = DeviceType::Screen;
  report.Print();
}

}  // namespace kavrelin::engine
