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
#include <vector>

#include "platform/render/page.h"
#include "platform/render/text_metrics.h"
#include "platform/report/db_pipeline.h"
#include "platform/report/field_images.h"
#include "platform/report/template_model.h"

namespace kavrelin::engine {

// Where a band printed: its page (from 0) and its box in micrometres from
// the page's top left corner, the band's own height (without the
// sub-reports it stretches over). The designer outlines bands with it.
struct BandPlace {
  const Band* band = nullptr;
  int page_index = 0;
  int left_um = 0, top_um = 0, width_um = 0, height_um = 0;
};

struct LayoutRequest {
  const Template* report_template = nullptr;
  DBPipeline* main_pipeline = nullptr;  // null: the detail band prints once
  // The pipeline a template names (case ignored), or null. Every pipeline it
  // returns must have been opened for the report.
  std::function<DBPipeline*(const std::string&)> find_pipeline;
  render::TextMetrics* metrics = nullptr;
  // The store's pictures that image components name by key (null: none).
  const StoredPictures* stored_pictures = nullptr;
  std::tm print_time{};
  bool two_pass = true;
  std::string title;
  // Filled, when given, with every band printed, in the order they print.
  std::vector<BandPlace>* band_places = nullptr;
};

render::Document LayOutReport(const LayoutRequest& request);

}  // namespace kavrelin::engine
