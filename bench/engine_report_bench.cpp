// Layout and PDF of a detail report of 1,000, 10,000 and 100,000 rows, and
// the same document made by ReportLab (engine_reportlab_baseline.py) in the
// same run. Compare BM_EngineLayoutAndPdf with BM_ReportLabBaseline row for
// row; peak_rss_mb is the process's peak resident size after the case.
// Build and run:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRELIN_BENCH=ON
//   ninja -C build/bench engine_report_bench && build/bench/bench/engine_report_bench
// (the baseline needs Debian's python3-reportlab, run as /usr/bin/python3).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/pdf_file.h"
#include "platform/report/data_view.h"
#include "platform/report/report.h"

namespace {

using namespace kavrelin;

// The rows, generated on the fly so that the data costs no memory.
class GeneratedRowsView final : public engine::DataView {
 public:
  explicit GeneratedRowsView(int rows) : rows_(rows) {}
  bool Active() const override { return active_; }
  void Open() override { active_ = true; }
  void Close() override { active_ = false; }
  int FieldCount() const override { return 3; }
  std::string FieldName(int index) const override {
    static const char* const kNames[] = {"UNVAN", "YER", "AIDAT"};
    return kNames[index];
  }
  engine::ValueKind FieldKind(int index) const override {
    return index == 2 ? engine::ValueKind::Number : engine::ValueKind::Text;
  }
  int FieldSize(int) const override { return 0; }
  std::string FieldText(int index) const override {
    if (index == 0) return "Üye " + std::to_string(row_) + " Çağdaş Işık Ticaret A.Ş.";
    if (index == 1) return "İzmir / Konak";
    return std::to_string(row_ * 37) + "." + std::to_string(row_ % 100 / 10) +
           std::to_string(row_ % 10);
  }
  bool FieldIsNull(int) const override { return false; }
  void First() override { row_ = 1; }
  void Next() override { ++row_; }
  bool Eof() const override { return row_ > rows_; }

 private:
  int rows_;
  int row_ = 1;
  bool active_ = false;
};

// The member list template, shared with engine_render_bench.py.
std::string Template() {
  std::ifstream file(std::string(KAVRELIN_BENCH_SOURCE_DIR) + "/uye_listesi.json");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string OutputPath(const char* name, long rows) {
  return std::string(KAVRELIN_BENCH_OUTPUT_DIR) + "/" + name + "-" + std::to_string(rows) + ".pdf";
}

void BM_EngineLayoutAndPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::size_t pages = 0;
  for (auto _ : state) {
    GeneratedRowsView view(rows);
    engine::DBPipeline pipeline("Pip_Rapor", &view);
    engine::Report report;
    report.AddPipeline(&pipeline);
    report.MainPipeline = &pipeline;
    report.LoadFromBytes(Template());
    const render::Document document = report.Generate();
    render::WritePdf(document, OutputPath("engine", rows));
    pages = document.pages.size();
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_rss_mb"] = PeakRssMb();
}

// Layout alone, with the page count printed right (TwoPass: one pass, the
// count filled in afterwards; a memo that names the count takes a second
// pass) and without (the count printed as far as known). Before the count
// was filled in afterwards, the first took two full passes: 103 ms against
// 55 ms at 100,000 rows.
void BM_EngineLayoutPasses(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool two_pass = state.range(1) != 0;
  for (auto _ : state) {
    GeneratedRowsView view(rows);
    engine::DBPipeline pipeline("Pip_Rapor", &view);
    engine::Report report;
    report.AddPipeline(&pipeline);
    report.MainPipeline = &pipeline;
    report.LoadFromBytes(Template());
    report.TwoPass = two_pass;
    benchmark::DoNotOptimize(report.Generate());
  }
  state.SetLabel(two_pass ? "page count right" : "page count as known");
}

void BM_ReportLabBaseline(benchmark::State& state) {
  const long rows = state.range(0);
  const std::string command = std::string("/usr/bin/python3 ") + KAVRELIN_BENCH_SOURCE_DIR +
                              "/engine_reportlab_baseline.py " + std::to_string(rows) + " " +
                              OutputPath("reportlab", rows);
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the ReportLab baseline failed (is python3-reportlab installed?)");
      break;
    }
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_EngineLayoutAndPdf)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);
BENCHMARK(BM_EngineLayoutPasses)
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);
BENCHMARK(BM_ReportLabBaseline)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
