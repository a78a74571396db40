// The text renderer: a laid-out document as plain text, for terminals, tests
// and .txt files. Each page is its text grid (text_grid.h), so columns stay
// columns; pages are separated by a form feed on a line of its own.
#pragma once

#include <string>

#include "platform/render/page.h"

namespace kavrelin::render {

std::string RenderText(const Document& document);

}  // namespace kavrelin::render
