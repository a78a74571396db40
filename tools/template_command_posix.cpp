// kavrelin template import|export|check: a report item's template between a
// file and rb_item, and a check of a template against the pipelines and
// fields that the store really gives a report run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dmmaindll/dm_dllrapor.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/report/font_check.h"
#include "platform/report/memo_text.h"
#include "platform/report/template_loader.h"
#include "platform/sys/ascii_case.h"
#include "tools/store_command.h"
#include "tools/store_database.h"

namespace kavrelin::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr const char* kCheckDsn = "KavrelinTemplateCheck";

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: kavrelin template export STORE_DIR ITEM_ID FILE\n"
               "       kavrelin template import STORE_DIR ITEM_ID FILE\n"
               "       kavrelin template check  STORE_DIR ITEM_ID [FILE] [--member KURUMNO]\n\n"
               "export writes the item's template to FILE; import checks FILE's format and\n"
               "stores it in the item; check opens the item's stored query and the detail\n"
               "datasets through the library's own data module and reports every pipeline\n"
               "or field the template names that they do not give.\n");
}

int ItemId(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      text.size() > 9) {
    throw StoreError("not an item id: " + text);
  }
  return std::stoi(text);
}

// A private ODBC configuration for this process, so that the check reads
// the store through the same driver and data module as the library does.
void UsePrivateDataSource(const fs::path& store) {
  char pattern[] = "/tmp/kavrelin-check-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw StoreError("cannot create a temporary folder");
  const fs::path folder = pattern;
  std::ofstream(folder / "odbcinst.ini") << "[SQLite3]\nDriver=" << kDriver << "\n";
  std::ofstream(folder / "odbc.ini")
      << "[" << kCheckDsn
      << "]\nDriver=SQLite3\nDatabase=" << fs::absolute(store / "rapor.db").string()
      << "\nStepAPI=1\n";
  setenv("ODBCSYSINI", folder.c_str(), 1);
  setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
}

struct PipelineFields {
  bool visible = true;
  std::string open_error;
  std::map<std::string, engine::ValueKind> fields;  // by lower-case name
};

class FieldChecker {
 public:
  explicit FieldChecker(std::map<std::string, PipelineFields> pipelines)
      : pipelines_(std::move(pipelines)) {}

  // master: the pipeline whose rows the band follows, for linked sub-reports.
  void Band(const engine::Band* band, const std::string& master) {
    if (band == nullptr) return;
    for (const engine::Component& component : band->components) Component(component, master);
  }
  void Pipeline(const std::string& name) { Find(name); }
  void Field(const std::string& pipeline, const std::string& field) {
    const PipelineFields* found = Find(pipeline);
    if (found != nullptr && found->open_error.empty() &&
        found->fields.count(sys::LowerAscii(field)) == 0) {
      Problem("pipeline " + pipeline + " has no field " + field);
    }
  }
  // Sums, averages, minimums and maximums are of numbers only.
  void NumberField(const std::string& pipeline, const std::string& field, const char* function) {
    const PipelineFields* found = Find(pipeline);
    if (found == nullptr || !found->open_error.empty()) return;
    const auto kind = found->fields.find(sys::LowerAscii(field));
    if (kind == found->fields.end()) {
      Problem("pipeline " + pipeline + " has no field " + field);
    } else if (kind->second != engine::ValueKind::Integer &&
               kind->second != engine::ValueKind::Number) {
      Problem(std::string("aggregate ") + function + " of " + pipeline + "." + field +
              ": the field does not hold numbers");
    }
  }
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  void Component(const engine::Component& component, const std::string& master) {
    switch (component.kind) {
      case engine::ComponentKind::Field:
        Field(component.pipeline, component.field);
        break;
      case engine::ComponentKind::Aggregate: {
        static const char* const kFunctions[] = {"count", "sum", "avg", "min", "max"};
        if (component.function == engine::AggregateFunction::Count) {
          if (component.field.empty())
            Pipeline(component.pipeline);
          else
            Field(component.pipeline, component.field);
        } else {
          NumberField(component.pipeline, component.field,
                      kFunctions[static_cast<int>(component.function)]);
        }
        break;
      }
      case engine::ComponentKind::Memo: {
        std::vector<engine::MemoPiece> pieces;
        engine::ParseMemoText(component.text, pieces);
        for (const engine::MemoPiece& piece : pieces) {
          if (piece.kind == engine::MemoPiece::Kind::Field) Field(piece.pipeline, piece.field);
        }
        break;
      }
      case engine::ComponentKind::SubReport: {
        const engine::SubReport& sub_report = *component.sub_report;
        Pipeline(sub_report.pipeline);
        const std::string& linked_master =
            sub_report.master_pipeline.empty() ? master : sub_report.master_pipeline;
        for (const engine::SubReportLink& link : sub_report.links) {
          Field(linked_master, link.master_field);
          Field(sub_report.pipeline, link.detail_field);
        }
        Band(sub_report.header.get(), sub_report.pipeline);
        Band(sub_report.detail.get(), sub_report.pipeline);
        Band(sub_report.footer.get(), sub_report.pipeline);
        break;
      }
      default:
        break;
    }
  }
  const PipelineFields* Find(const std::string& name) {
    const auto found = pipelines_.find(sys::LowerAscii(name));
    if (found == pipelines_.end() || !found->second.visible) {
      Problem("no pipeline " + name + " is offered to templates");
      return nullptr;
    }
    if (!found->second.open_error.empty())
      Problem("pipeline " + name + " cannot open: " + found->second.open_error);
    return &found->second;
  }
  void Problem(const std::string& text) {
    for (const std::string& known : problems_) {
      if (known == text) return;
    }
    problems_.push_back(text);
  }

  std::map<std::string, PipelineFields> pipelines_;
  std::vector<std::string> problems_;
};

// Opens one dataset for the member the way a report run does, and notes
// what its pipeline offers.
void Collect(std::map<std::string, PipelineFields>& pipelines, engine::DBPipeline& pipeline,
             oracle::OracleDataSet& dataset, const std::string& member) {
  PipelineFields& entry = pipelines[sys::LowerAscii(pipeline.Name())];
  entry.visible = pipeline.Visible;
  try {
    dataset.Close();
    if (dataset.VariableCount() == 1) dataset.SetVariable(0, member);
    dataset.Open();
    for (int index = 0; index < pipeline.View()->FieldCount(); ++index) {
      entry.fields.emplace(sys::LowerAscii(pipeline.View()->FieldName(index)),
                           pipeline.View()->FieldKind(index));
    }
  } catch (const std::exception& error) {
    entry.open_error = error.what();
  }
}

int Check(const fs::path& store, int item_id, const std::string& file, const std::string& member) {
  UsePrivateDataSource(store);
  Tdm_DLLRapor module;
  module.euOracleSession.SetLogonUsername("Rapor");
  module.euOracleSession.SetLogonDatabase(kCheckDsn);
  module.euOracleSession.LogOn();

  module.Oraitem1.SetVariable(0, std::to_string(item_id));
  module.Oraitem1.Open();
  if (module.Oraitem1.Eof()) throw StoreError("rb_item has no item " + std::to_string(item_id));
  const std::string text =
      file.empty() ? module.Oraitem1.FieldByName("TEMPLATE").AsString() : ReadWholeFile(file);
  const engine::Template report_template = engine::LoadTemplate(text);

  module.Ora_SQL.SetVariable(0, module.Oraitem1.FieldByName("SQLID").AsString());
  module.Ora_SQL.Open();
  if (module.Ora_SQL.Eof())
    throw StoreError("rb_sql has no stored query for item " + std::to_string(item_id));
  module.DsRapor.SQL().SetText(module.Ora_SQL.FieldByName("SQL").AsString());
  module.DsRapor.DeleteVariables();
  const std::vector<std::string> variables =
      oracle::FindVariables(module.DsRapor.SQL().Text(), module.DsRapor.Session().SessionDialect());
  if (!variables.empty())
    module.DsRapor.DeclareVariable(variables[0], oracle::VariableType::String);
  // The address dataset runs fixed SQL 1 in every report run.
  module.Ora_orjsql.SetVariable(0, 1);
  module.Ora_orjsql.Open();
  if (!module.Ora_orjsql.Eof())
    module.ora_adresler.SQL().SetText(module.Ora_orjsql.FieldByName("SQL").AsString());

  std::map<std::string, PipelineFields> pipelines;
  Collect(pipelines, module.Pip_Rapor, module.DsRapor, member);
  Collect(pipelines, module.yetkililer, module.ora_yetkililer, member);
  Collect(pipelines, module.ortaklar, module.ora_ortaklar, member);
  Collect(pipelines, module.adresler, module.ora_adresler, member);
  Collect(pipelines, module.telefonlar, module.ora_telefonlar, member);
  Collect(pipelines, module.parametreler, module.Ora_Parametreler, member);
  Collect(pipelines, module.kurumtanimlari, module.Ora_KurumTanimlar, member);
  Collect(pipelines, module.Pip_item, module.Oraitem1, std::to_string(item_id));
  Collect(pipelines, module.Pip_Folder, module.OraFolder, member);

  FieldChecker checker(std::move(pipelines));
  const std::string main =
      report_template.main_pipeline.empty() ? "Pip_Rapor" : report_template.main_pipeline;
  checker.Pipeline(main);
  for (const engine::Group& group : report_template.groups) checker.Field(main, group.field);
  for (const engine::Band* band : {report_template.title.get(), report_template.page_header.get(),
                                   report_template.detail.get(), report_template.page_footer.get(),
                                   report_template.summary.get()}) {
    checker.Band(band, main);
  }
  for (const engine::Group& group : report_template.groups) {
    checker.Band(group.header.get(), main);
    checker.Band(group.footer.get(), main);
  }
  module.euOracleSession.LogOff();
  std::vector<std::string> problems = engine::FontProblems(report_template);
  problems.insert(problems.end(), checker.Problems().begin(), checker.Problems().end());
  for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
  if (!problems.empty()) return 1;
  std::printf("template of item %d fits the store\n", item_id);
  return 0;
}

}  // namespace

int RunTemplateCommand(const Arguments& arguments) {
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
    PrintUsage(arguments.empty() ? stderr : stdout);
    return arguments.empty() ? 2 : 0;
  }
  std::string member = "0";
  std::vector<std::string> positional;
  for (size_t index = 0; index < arguments.size(); ++index) {
    if (arguments[index] == "--member" && index + 1 < arguments.size()) {
      member = arguments[++index];
    } else {
      positional.push_back(arguments[index]);
    }
  }
  const std::string& verb = positional[0];
  const bool file_required = verb == "import" || verb == "export";
  if (positional.size() < 3 || positional.size() > 4 || (file_required && positional.size() != 4) ||
      (!file_required && verb != "check")) {
    PrintUsage(stderr);
    return 2;
  }
  try {
    const fs::path store = positional[1];
    const int item_id = ItemId(positional[2]);
    if (verb == "check")
      return Check(store, item_id, positional.size() == 4 ? positional[3] : "", member);
    StoreDatabase rapor((store / "rapor.db").string(), false);
    if (verb == "export") {
      std::ofstream(positional[3], std::ios::binary) << rapor.ReadTemplate(item_id);
      return 0;
    }
    const std::string text = ReadWholeFile(positional[3]);
    const std::vector<std::string> fonts = engine::FontProblems(engine::LoadTemplate(text));
    if (!fonts.empty()) {
      for (const std::string& problem : fonts)
        std::fprintf(stderr, "kavrelin template: %s\n", problem.c_str());
      return 1;
    }
    rapor.WriteTemplate(item_id, text);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kavrelin template: %s\n", error.what());
    return 1;
  }
}

}  // namespace kavrelin::tools
