// libFuzzer target for the template loader and the layout behind it. Any
// input must either load or fail with TemplateFormatError; a template that
// loads must survive being saved in both forms and loaded again, to the same
// text, and must lay out (over small in-memory pipelines, with fixed-width
// metrics) without crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "platform/render/text_metrics.h"
#include "platform/report/layout_engine.h"
#include "platform/report/name_match.h"
#include "platform/report/template_error.h"
#include "platform/report/template_loader.h"
#include "tests/platform/report/in_memory_data_view_fake.h"

namespace {

using namespace kavrelin;

// Every character is 2 mm wide and lines 5 mm high: layout needs no fonts.
class FixedWidthTextMetricsFake final : public render::TextMetrics {
 public:
  int TextWidthUm(const render::Font&, std::string_view text) override {
    return static_cast<int>(text.size()) * 2000;
  }
  render::FontExtents Extents(const render::Font&) override { return {4000, 1000}; }
};

// Two rows in three columns for whatever pipeline a template names.
class AnyPipelines {
 public:
  engine::DBPipeline* Find(const std::string& name) {
    const std::string key = engine::FoldNameCase(name);
    auto found = pipelines_.find(key);
    if (found != pipelines_.end()) return found->second.pipeline.get();
    Entry& entry = pipelines_[key];
    entry.view = std::make_unique<engine::testing::InMemoryDataViewFake>(
        std::vector<engine::testing::FakeColumn>{
            {"A"}, {"B", engine::ValueKind::Number}, {"C", engine::ValueKind::DateTime}},
        std::vector<std::vector<std::string>>{{"Işık", "1234.5", "2026-01-02"}, {"", "-7", "x"}});
    entry.view->Open();
    entry.pipeline = std::make_unique<engine::DBPipeline>(name, entry.view.get());
    return entry.pipeline.get();
  }

 private:
  struct Entry {
    std::unique_ptr<engine::testing::InMemoryDataViewFake> view;
    std::unique_ptr<engine::DBPipeline> pipeline;
  };
  std::map<std::string, Entry> pipelines_;
};

void LayOut(const engine::Template& report_template) {
  AnyPipelines pipelines;
  FixedWidthTextMetricsFake metrics;
  engine::LayoutRequest request;
  request.report_template = &report_template;
  request.main_pipeline = pipelines.Find(
      report_template.main_pipeline.empty() ? "Pip_Rapor" : report_template.main_pipeline);
  request.find_pipeline = [&pipelines](const std::string& name) { return pipelines.Find(name); };
  request.metrics = &metrics;
  const render::Document document = engine::LayOutReport(request);
  if (document.pages.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  engine::Template loaded;
  try {
    loaded = engine::LoadTemplate(bytes);
  } catch (const engine::TemplateFormatError&) {
    return 0;
  }
  const std::string text = engine::SaveTemplateText(loaded);
  if (engine::SaveTemplateText(engine::LoadTemplate(text)) != text) std::abort();
  if (engine::SaveTemplateText(engine::LoadTemplate(engine::SaveTemplateBinary(loaded))) != text)
    std::abort();
  LayOut(loaded);
  return 0;
}
