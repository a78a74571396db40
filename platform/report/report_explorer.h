// ReportExplorer and ReportDesigner: the explorer prints a stored item by
// name; the designer only links the explorer to its report. Neither window
// is ever shown.
#pragma once

#include <string>

#include "platform/report/db_pipeline.h"
#include "platform/report/report.h"

namespace kavrelin::engine {

class ReportDesigner {
 public:
  Report* DesignReport = nullptr;
  std::string Caption = "Report Designer";
  int Left = 100, Top = 50, Width = 600, Height = 400;
  bool ShowData = false;
  std::string IniFile = "($WINSYS)\\ReportDesigner.ini";
};

struct FolderFieldNames {
  std::string folder_id = "FOLDER_ID", name = "FOLDER_NAME", parent_id = "PARENT_ID";
};
struct ItemFieldNames {
  std::string item_id = "ITEM_ID", folder_id = "FOLDER_ID", name = "ITEM_NAME", size = "ITEM_SIZE",
              item_type = "ITEM_TYPE", modified = "MODIFIED", deleted = "DELETED",
              template_field = "TEMPLATE";
};

class ReportExplorer {
 public:
  ReportDesigner* Designer = nullptr;
  DBPipeline* FolderPipeline = nullptr;
  DBPipeline* ItemPipeline = nullptr;
  FolderFieldNames FolderFields;
  ItemFieldNames ItemFields;
  bool ValidateSettings = true;
  std::string Caption = "Report Explorer";

  // Prints the item of the given name (case ignored), folder id and item
  // type 1 to the screen. Ends silently when the settings do not validate
  // or no such item exists; template errors propagate.
  void PrintToScreen(const std::string& item_name, int folder_id);

 private:
  bool validated_ = false;
};

}  // namespace kavrelin::engine
