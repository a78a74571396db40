// The outline of a laid-out document: a node for the report, titled as the
// report, with one node per page. The preview's outline tree and the PDF's
// bookmarks are both made from it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/render/page.h"

namespace kavrelin::render {

struct OutlineNode {
  std::string title;
  std::size_t page_index = 0;  // the page the node leads to
  std::vector<OutlineNode> children;
};

// "Report" stands for an untitled document; its pages are "Page 1", ...
OutlineNode DocumentOutline(const Document& document);

}  // namespace kavrelin::render
