// A page of the page model as an SVG document, for a browser to draw: the
// designer shows the pages it lays out this way. Coordinates are the page
// model's micrometres (the view box is the page), and every text run is
// drawn at the place and width the layout measured it at (textLength), so
// a browser with the same font draws it where the PDF has it.
#pragma once

#include <string>

#include "platform/render/page.h"
#include "platform/render/text_metrics.h"

namespace kavrelin::render {

// The page as an <svg> element (no XML prologue, ready to go into HTML).
// Fonts are named by family, weight and style; the page that shows it
// supplies the faces (the designer serves the catalogue's files).
std::string PageSvg(const Page& page, TextMetrics& metrics);

}  // namespace kavrelin::render
