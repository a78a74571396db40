// The page the render tests write in every format: every kind of shape,
// three fonts and the Turkish letters, on A6.
#pragma once

#include <memory>
#include <string>

#include "platform/render/page.h"
#include "platform/render/text_metrics.h"

namespace kavrelin::render::golden {

inline const char* const kTurkishLetters = "ÇĞİÖŞÜ çğıöşü Iı İi";

inline TextRun Run(int left_um, int top_um, const std::string& text, Font font = {},
                   Alignment alignment = Alignment::Left) {
  const std::unique_ptr<TextMetrics> metrics = CreateTextMetrics();
  TextRun run;
  run.left_um = left_um;
  run.top_um = top_um;
  run.width_um = 120000;
  run.height_um = metrics->Extents(font).LineHeightUm();
  run.baseline_um = metrics->Extents(font).ascent_um;
  run.alignment = alignment;
  run.font = font;
  run.text = text;
  return run;
}

// A small page that uses every kind of shape and the Turkish letters.
inline Page GoldenPage() {
  Page page;
  page.width_um = 105000;  // A6
  page.height_um = 148000;
  page.rects.push_back({8000, 8000, 89000, 20000, 400, {31, 58, 147}, true, {230, 236, 250}});
  page.lines.push_back({8000, 34000, 97000, 34000, 300, {200, 0, 0}});
  Font title;
  title.size_tenths_pt = 140;
  title.bold = true;
  title.color = {31, 58, 147};
  page.texts.push_back(Run(10000, 12000, "İZMİR TİCARET ODASI", title));
  Font italic;
  italic.italic = true;
  italic.underline = true;
  page.texts.push_back(Run(10000, 40000, "Sayın Işıl Çağlayan,", italic));
  page.texts.push_back(Run(10000, 50000, kTurkishLetters));
  Font serif;
  serif.family = "DejaVu Serif";
  page.texts.push_back(Run(-25000, 60000, "1.234,50 TL", serif, Alignment::Right));
  return page;
}

}  // namespace kavrelin::render::golden
