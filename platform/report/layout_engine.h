// The layout engine: runs a template over its pipelines and lays it out into
// pages. Band order on a page: page header, then (first page) the title,
// group headers, details and group footers as the main pipeline's rows come,
// the summary after the last row, and the page footer at the foot of every
// page. A band that does not fit below the last one starts a new page; a
// sub-report flows its bands across as many pages as it needs. With two
// passes the first one counts the pages, so "page N of M" is right
// everywhere. The same template, data and print time give the same pages.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "platform/render/page.h"
#include "platform/render/text_metrics.h"
#include "platform/report/db_pipeline.h"
#include "platform/report/template_model.h"

namespace kavrelin::engine {

struct LayoutRequest {
  const Template* report_template = nullptr;
  DBPipeline* main_pipeline = nullptr;  // null: the detail band prints once
  // The pipeline a template names (case ignored), or null. Every pipeline it
  // returns must have been opened for the report.
  std::function<DBPipeline*(const std::string&)> find_pipeline;
  render::TextMetrics* metrics = nullptr;
  std::tm print_time{};
  bool two_pass = true;
  std::string title;
};

render::Document LayOutReport(const LayoutRequest& request);

}  // namespace kavrelin::engine
