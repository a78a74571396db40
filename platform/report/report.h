// Report: the engine's report component. It holds a template (loaded from a
// table row through Template.DatabaseSettings), the pipelines of its owner,
// and the print settings; Print lays the template out into pages and hands
// them to the device (the modal screen preview, or a file).
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/page.h"
#include "platform/report/db_pipeline.h"
#include "platform/report/image_source.h"

namespace kavrelin::engine {

struct Template;   // see template_model.h
struct BandPlace;  // see layout_engine.h

enum class DeviceType { Screen, Printer, File };

struct PrinterSetup {
  std::string printer_name = "Default";
  std::string bin_name = "Default";
  std::string document_name = "Report";
  std::string paper_name = "A4";
  int paper_size_code = 9;
  int paper_width_um = 210000;
  int paper_height_um = 297000;
  int margin_left_um = 6350, margin_top_um = 6350, margin_right_um = 6350, margin_bottom_um = 6350;
};

struct OutlineSettings {
  bool enabled = true;
  bool create_report_node = true;
  bool create_page_nodes = true;
  bool visible_at_open = false;
};

struct PreviewSettings {
  bool maximized = true;
  int zoom_percent = 100;
  bool text_search_enabled = true;
  std::string default_search_text = "<FindText>";
};

// The report's own layout, which stands until a template is loaded (a
// loaded template brings its own): band heights, the parameter list and the
// code module, kept as the report component has always declared them.
struct BandSettings {
  int height_um = 0;
  bool dynamic_print_height = false;  // the band grows to what it prints
};

struct CodeVariable {
  std::string name;
  std::string type;  // "String", "Integer", ...
};

// A global program of the report's code module: its declarations and its
// statements (none means it does nothing).
struct CodeProgram {
  std::string name;
  std::vector<CodeVariable> variables;
  std::vector<std::string> statements;
};

struct OwnLayoutSettings {
  BandSettings title;
  BandSettings header;
  BandSettings detail;
  BandSettings footer;
  std::vector<std::string> parameters;
  std::vector<CodeProgram> global_programs;
};

// Where the template comes from: the row a pipeline stands on.
struct TemplateDatabaseSettings {
  DBPipeline* data_pipeline = nullptr;
  std::string name_field;
  std::string template_field;
};

class Report {
 public:
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // The pipelines a template may name (the owner's components). Not owned.
  void AddPipeline(DBPipeline* pipeline);
  DBPipeline* MainPipeline = nullptr;
  // Where image components that name a key read their pictures, once per
  // report (the owner's). Not owned; null: the store has none to give.
  ImageSource* Images = nullptr;

  bool TwoPass = true;
  bool AutoStop = false;
  std::string Units = "Millimetres";
  DeviceType Device = DeviceType::Screen;
  PrinterSetup Printer;
  OutlineSettings Outline;
  PreviewSettings Preview;
  TemplateDatabaseSettings DatabaseSettings;
  OwnLayoutSettings OwnDesign;  // the layout without a loaded template

  // Loads the template stored in the row whose name field equals name (case
  // ignored) in DatabaseSettings.data_pipeline. Throws ReportError with
  // "Record not found: <name>", "Error reading template from database.",
  // "Invalid Template Format" or "Cannot store a template to a field of this
  // type.".
  void LoadFromDatabase(const std::string& name);
  // Loads a template from its stored bytes (text or binary form).
  void LoadFromBytes(const std::string& bytes);
  bool HasTemplate() const;

  // Opens the pipelines, lays the report out and sends it to Device. For the
  // screen (and the printer, whose printing starts from the preview), shows
  // the modal preview of the current toolkit and returns when it closes; for
  // File, writes OutputFile (render::WriteDocument picks the format).
  // Throws ReportError "Cannot generate report.\r\n\r\nCould not open
  // DataSet.: <UserName>" when a pipeline cannot open its data.
  void Print();
  // Opens the pipelines and lays the report out, without output; with
  // band_places, says there where each band printed.
  render::Document Generate(std::vector<BandPlace>* band_places = nullptr);

  // The template in use: the loaded one, or the report's own empty layout.
  const Template& CurrentTemplate() const;
  // A visible pipeline of this report by name, case ignored; null if none.
  DBPipeline* FindPipeline(const std::string& name) const;

  std::string OutputFile;                 // for DeviceType::File
  std::string JobName;                    // the print job's name; empty: the report's title
  std::optional<std::tm> FixedPrintTime;  // the print date and time; unset: now

 private:
  void CheckPipelines(const Template& candidate) const;
  DBPipeline* ResolveMainPipeline() const;

  std::vector<DBPipeline*> pipelines_;
  std::shared_ptr<const Template> template_;      // shared with the process's template cache
  mutable std::unique_ptr<Template> own_layout_;  // built from OwnDesign
};

}  // namespace kavrelin::engine
