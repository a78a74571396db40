#include "tools/template/template_fit.h"

#include <charconv>
#include <optional>
#include <stdexcept>

#include "dmmaindll/data_source.h"
#include "dmmaindll/dm_dllrapor.h"
#include "platform/oracle/oracle_dataset.h"
#include "platform/render/image.h"
#include "platform/report/decimal.h"
#include "platform/report/font_check.h"
#include "platform/report/memo_text.h"
#include "platform/report/template_error.h"
#include "platform/sys/ascii_case.h"
#include "report/address_filter.h"
#include "report/report_run.h"

namespace kavrelin::tools {
namespace {

// Each fault is said at its place in the template, as the loader says its
// own: "template.detail.components[4].field: pipeline ortaklar has no field
// X". A pipeline that cannot open is said once, wherever it is used.
class FieldChecker {
 public:
  FieldChecker(OfferedPipelines pipelines, const OfferedPictures& pictures)
      : pipelines_(std::move(pipelines)), pictures_(pictures) {}

  // master: the pipeline whose rows the band follows, for linked sub-reports.
  void Band(const engine::Band* band, const std::string& master, const std::string& where) {
    if (band == nullptr) return;
    for (std::size_t index = 0; index < band->components.size(); ++index) {
      Component(band->components[index], master,
                where + ".components[" + std::to_string(index) + "]");
    }
  }
  const PipelineFields* Pipeline(const std::string& name, const std::string& where) {
    const auto found = pipelines_.find(sys::LowerAscii(name));
    if (found == pipelines_.end() || !found->second.visible) {
      Problem(where + ": no pipeline " + name + " is offered to templates");
      return nullptr;
    }
    if (!found->second.open_error.empty()) {
      Problem("pipeline " + name + " cannot open: " + found->second.open_error);
      return nullptr;
    }
    return &found->second;
  }
  // pipeline_where: the place that names the pipeline; field_where: the field.
  void Field(const std::string& pipeline, const std::string& field,
             const std::string& pipeline_where, const std::string& field_where) {
    const PipelineFields* found = Pipeline(pipeline, pipeline_where);
    if (found != nullptr && found->fields.count(sys::LowerAscii(field)) == 0)
      Problem(field_where + ": pipeline " + pipeline + " has no field " + field);
  }
  // Sums, averages, minimums and maximums are of numbers only.
  void NumberField(const std::string& pipeline, const std::string& field, const char* function,
                   const std::string& where) {
    const PipelineFields* found = Pipeline(pipeline, where + ".pipeline");
    if (found == nullptr) return;
    const auto kind = found->fields.find(sys::LowerAscii(field));
    if (kind == found->fields.end()) {
      Problem(where + ".field: pipeline " + pipeline + " has no field " + field);
    } else if (kind->second != engine::ValueKind::Integer &&
               kind->second != engine::ValueKind::Number &&
               found->numeric_text.count(kind->first) == 0) {
      Problem(where + ".field: aggregate " + function + " of " + pipeline + "." + field +
              ": the field does not hold numbers");
    }
  }
  void Memo(const std::string& text, const std::string& where) {
    std::vector<engine::MemoPiece> pieces;
    engine::ParseMemoText(text, pieces);
    for (const engine::MemoPiece& piece : pieces) {
      if (piece.kind == engine::MemoPiece::Kind::Field)
        Field(piece.pipeline, piece.field, where, where);
    }
  }
  // A field image reads bytes: a BLOB column (BLOB, LONG RAW or RAW on
  // Oracle, bytea on PostgreSQL, BLOB on SQLite).
  void BlobField(const std::string& pipeline, const std::string& field, const std::string& where) {
    const PipelineFields* found = Pipeline(pipeline, where + ".pipeline");
    if (found == nullptr) return;
    const auto kind = found->fields.find(sys::LowerAscii(field));
    if (kind == found->fields.end())
      Problem(where + ".field: pipeline " + pipeline + " has no field " + field);
    else if (kind->second != engine::ValueKind::Blob)
      Problem(where + ".field: field image of " + pipeline + "." + field +
              ": the field does not hold bytes (a BLOB column)");
  }
  // An image that names a key reads the store's picture of that key.
  void StoredPicture(const std::string& key, const std::string& where) {
    if (!pictures_.read_error.empty()) {
      Problem(where + ": rb_resim cannot be read: " + pictures_.read_error);
      return;
    }
    const auto found = pictures_.by_key.find(key);
    if (found == pictures_.by_key.end())
      Problem(where + ": the store holds no picture " + key + " (rb_resim)");
    else if (!found->second.problem.empty())
      Problem(where + ": the stored picture " + key + " cannot be shown: " + found->second.problem);
  }
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  void Component(const engine::Component& component, const std::string& master,
                 const std::string& where) {
    if (component.visible_when) {
      const std::string condition = where + ".visible_when";
      Field(component.visible_when->pipeline, component.visible_when->field,
            condition + ".pipeline", condition + ".field");
    }
    switch (component.kind) {
      case engine::ComponentKind::Field:
        Field(component.pipeline, component.field, where + ".pipeline", where + ".field");
        break;
      case engine::ComponentKind::Aggregate:
        Aggregate(component, where);
        break;
      case engine::ComponentKind::Memo:
        if (component.parts.empty()) Memo(component.text, where + ".text");
        for (std::size_t index = 0; index < component.parts.size(); ++index)
          Memo(component.parts[index], where + ".parts[" + std::to_string(index) + "]");
        break;
      case engine::ComponentKind::FieldImage:
        BlobField(component.pipeline, component.field, where);
        break;
      case engine::ComponentKind::Image:
        if (!component.image_key.empty()) StoredPicture(component.image_key, where + ".key");
        break;
      case engine::ComponentKind::Barcode:
        if (!component.field.empty())
          Field(component.pipeline, component.field, where + ".pipeline", where + ".field");
        else
          Memo(component.text, where + ".text");
        break;
      case engine::ComponentKind::SubReport:
        SubReport(*component.sub_report, master, where);
        break;
      default:
        break;
    }
  }
  void Aggregate(const engine::Component& component, const std::string& where) {
    static const char* const kFunctions[] = {"count", "sum", "avg", "min", "max"};
    if (component.function != engine::AggregateFunction::Count) {
      NumberField(component.pipeline, component.field,
                  kFunctions[static_cast<int>(component.function)], where);
    } else if (component.field.empty()) {
      Pipeline(component.pipeline, where + ".pipeline");
    } else {
      Field(component.pipeline, component.field, where + ".pipeline", where + ".field");
    }
  }
  void SubReport(const engine::SubReport& sub_report, const std::string& master,
                 const std::string& where) {
    Pipeline(sub_report.pipeline, where + ".pipeline");
    const bool own_master = !sub_report.master_pipeline.empty();
    const std::string& linked_master = own_master ? sub_report.master_pipeline : master;
    // A master the template does not name is the band's own: its place is
    // where the band's pipeline is named, and the link field says it.
    for (std::size_t index = 0; index < sub_report.links.size(); ++index) {
      const std::string link = where + ".links[" + std::to_string(index) + "]";
      Field(linked_master, sub_report.links[index].master_field,
            own_master ? where + ".master" : link + ".master", link + ".master");
      Field(sub_report.pipeline, sub_report.links[index].detail_field, where + ".pipeline",
            link + ".detail");
    }
    Band(sub_report.header.get(), sub_report.pipeline, where + ".header");
    Band(sub_report.detail.get(), sub_report.pipeline, where + ".detail");
    Band(sub_report.footer.get(), sub_report.pipeline, where + ".footer");
  }
  void Problem(const std::string& text) {
    for (const std::string& known : problems_) {
      if (known == text) return;
    }
    problems_.push_back(text);
  }

  OfferedPipelines pipelines_;
  const OfferedPictures& pictures_;
  std::vector<std::string> problems_;
};

// No value that is there (not null) is other than a number. Without values
// nothing shows that a text field is not numbers: it is let pass, and a sum
// of it counts what is numbers when the report runs.
bool HoldsOnlyNumbers(engine::DataView& view, int index) {
  bool numbers = true;
  for (view.First(); numbers && !view.Eof(); view.Next())
    numbers = view.FieldIsNull(index) || engine::Decimal::Parse(view.FieldText(index)).has_value();
  view.First();
  return numbers;
}

// The innermost reason of a failure: a pipeline's open nests its view's.
std::string Reason(const std::exception& error) {
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& cause) {
    return Reason(cause);
  }
  return engine::ErrorText(error);
}

// The fault of the run's step that opens the pipeline's dataset, if any.
const StepText* StepFaultOf(const engine::DBPipeline& pipeline, const ProbedRun& run) {
  auto* source = dynamic_cast<DataSource*>(pipeline.View());
  if (source == nullptr) return nullptr;
  for (const StepText& fault : run.faults) {
    if (fault.step == source->DataSet().Name()) return &fault;
  }
  return nullptr;
}

// What one pipeline offers after the run's steps: a dataset that a step
// could not open keeps that step's error; one that no step opens is opened
// as the report opens it (the pipeline's own open).
void Collect(OfferedPipelines& pipelines, engine::DBPipeline& pipeline, const ProbedRun& run) {
  PipelineFields& entry = pipelines[sys::LowerAscii(pipeline.Name())];
  entry.name = pipeline.Name();
  entry.visible = pipeline.Visible;
  if (const StepText* fault = StepFaultOf(pipeline, run)) {
    entry.open_error = fault->text;
    return;
  }
  try {
    pipeline.OpenForReport();
    engine::DataView& view = *pipeline.View();
    for (int index = 0; index < view.FieldCount(); ++index) {
      entry.fields.emplace(sys::LowerAscii(view.FieldName(index)), view.FieldKind(index));
      entry.columns.push_back(
          {view.FieldName(index), view.FieldKind(index), view.FieldSize(index)});
      if (view.FieldKind(index) == engine::ValueKind::Text && HoldsOnlyNumbers(view, index))
        entry.numeric_text.insert(sys::LowerAscii(view.FieldName(index)));
    }
  } catch (const std::exception& error) {
    entry.open_error = Reason(error);
  }
}

}  // namespace

std::optional<int32_t> StoredQueryId(const std::string& text) {
  std::string whole = text;
  if (const std::size_t point = whole.find('.');
      point != std::string::npos && whole.find_first_not_of('0', point + 1) == std::string::npos)
    whole.erase(point);
  int32_t value = 0;
  const char* end = whole.data() + whole.size();
  const auto [rest, error] = std::from_chars(whole.data(), end, value);
  if (whole.empty() || error != std::errc() || rest != end) return std::nullopt;
  return value;
}

void PrepareStoredQuery(Tdm_DLLRapor& module, const std::string& sql_id, int item_id) {
  const std::string missing = item_id >= 0 ? "rb_sql has no stored query for item " +
                                                 std::to_string(item_id) + " (SQLID " + sql_id + ")"
                                           : "rb_sql has no stored query " + sql_id;
  // The run's own step; an id that is not a whole number names no row.
  const std::optional<int32_t> id = StoredQueryId(sql_id);
  if (!id || !LoadStoredQuery(module, *id)) throw std::runtime_error(missing);
  UseAddressQuery(module);
}

void UseAddressQuery(Tdm_DLLRapor& module) {
  // The address dataset runs fixed SQL 1 in every report run, as the
  // run's address filter puts it back.
  module.OrjSqller(module.ora_adresler, kAddressQueryId);
}

OfferedPipelines CollectPipelines(Tdm_DLLRapor& module, const ProbedRun& run) {
  OfferedPipelines pipelines;
  for (engine::DBPipeline* pipeline :
       {&module.Pip_Rapor, &module.yetkililer, &module.ortaklar, &module.adresler,
        &module.telefonlar, &module.parametreler, &module.kurumtanimlari, &module.Pip_item,
        &module.Pip_Folder}) {
    Collect(pipelines, *pipeline, run);
  }
  return pipelines;
}

OfferedPictures CollectPictures(Tdm_DLLRapor& module) {
  OfferedPictures pictures;
  try {
    for (const StoredImageRow& row : module.stored_images.List()) {
      OfferedPicture& picture = pictures.by_key[row.key];
      picture.description = row.description;
      try {
        render::DecodeImage(row.file);
      } catch (const render::ImageError& error) {
        picture.problem = error.what();
      }
    }
  } catch (const std::exception& error) {
    pictures.by_key.clear();
    pictures.read_error = Reason(error);
  }
  return pictures;
}

std::vector<std::string> FitProblems(const engine::Template& report_template,
                                     OfferedPipelines pipelines, const OfferedPictures& pictures) {
  FieldChecker checker(std::move(pipelines), pictures);
  const bool named = !report_template.main_pipeline.empty();
  const std::string main = named ? report_template.main_pipeline : "Pip_Rapor";
  const std::string main_where = named ? "template.main_pipeline" : "template";
  checker.Pipeline(main, main_where);
  for (std::size_t index = 0; index < report_template.groups.size(); ++index) {
    checker.Field(main, report_template.groups[index].field, main_where,
                  "template.groups[" + std::to_string(index) + "].field");
  }
  if (report_template.sort) {
    for (std::size_t index = 0; index < report_template.sort->size(); ++index) {
      checker.Field(main, (*report_template.sort)[index].field, main_where,
                    "template.sort[" + std::to_string(index) + "].field");
    }
  }
  const std::pair<const char*, const engine::Band*> bands[] = {
      {"template.title", report_template.title.get()},
      {"template.page_header", report_template.page_header.get()},
      {"template.detail", report_template.detail.get()},
      {"template.page_footer", report_template.page_footer.get()},
      {"template.summary", report_template.summary.get()}};
  for (const auto& [where, band] : bands) checker.Band(band, main, where);
  for (std::size_t index = 0; index < report_template.groups.size(); ++index) {
    const std::string where = "template.groups[" + std::to_string(index) + "]";
    checker.Band(report_template.groups[index].header.get(), main, where + ".header");
    checker.Band(report_template.groups[index].footer.get(), main, where + ".footer");
  }
  std::vector<std::string> problems = engine::FontProblems(report_template);
  problems.insert(problems.end(), checker.Problems().begin(), checker.Problems().end());
  return problems;
}

std::vector<TemplateFault> FitFaults(const engine::Template& report_template,
                                     OfferedPipelines pipelines, const OfferedPictures& pictures) {
  // Each problem reads "PLACE: REASON", but a pipeline that cannot open,
  // which is said once for the whole template.
  std::vector<TemplateFault> faults;
  for (const std::string& problem : FitProblems(report_template, std::move(pipelines), pictures)) {
    const std::size_t colon = problem.find(": ");
    if (problem.rfind("template", 0) == 0 && colon != std::string::npos)
      faults.push_back({problem.substr(0, colon), problem.substr(colon + 2)});
    else
      faults.push_back({"", problem});
  }
  return faults;
}

}  // namespace kavrelin::tools
