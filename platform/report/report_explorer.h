// ReportExplorer and ReportDesigner: the explorer prints a stored item by
// name; the designer only links the explorer to its report. Neither window
// is ever shown.
#pragma once

#include <string>

#include "platform/report/db_pipeline.h"
#include "platform/report/report.h"

namespace kavrelin::engine {

// Where a window of the engine opens.
enum class WindowPosition { Designed, ScreenCenter };

// The designer's data settings: how its data dictionary and query tools
// reach the database.
struct DesignerDataSettings {
  std::string session_type;   // the session class the queries run on
  std::string database_type;  // "Oracle"
  std::string sql_type;       // the SQL dialect of the query tools
  std::string collation;      // "ANSI"
  bool guid_as_string = false;
  bool case_sensitive = false;
  bool allow_edit_sql = false;
};

class ReportDesigner {
 public:
  Report* DesignReport = nullptr;
  std::string Caption = "Report Designer";
  int Left = 100, Top = 50, Width = 600, Height = 400;
  bool ShowData = false;
  std::string IniFile = "($WINSYS)\\ReportDesigner.ini";
  WindowPosition Position = WindowPosition::Designed;
  bool AllowDataSettingsChange = false;
  DesignerDataSettings DataSettings;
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
  WindowPosition Position = WindowPosition::Designed;
  int Left = 0, Top = 0, Width = 0, Height = 0;

  // Prints the item of the given name (case ignored), folder id and item
  // type 1 to the screen. Ends silently when the settings do not validate
  // or no such item exists; template errors propagate.
  void PrintToScreen(const std::string& item_name, int folder_id);

 private:
  bool validated_ = false;
};

}  // namespace kavrelin::engine
