// Word wrap: breaks a text into the lines that fit a width in a font.
// Explicit line breaks ("\n", "\r\n") always break; with wrapping on, lines
// break at blanks, and a word wider than the whole width breaks between
// characters. Without wrapping only explicit breaks count.
#pragma once

#include <string>
#include <vector>

#include "platform/render/text_metrics.h"

namespace kavrelin::engine {

// The longest start of a line, in whole characters, that fits width_um (at
// least its first character); the line itself when it fits or when no width
// is set (width_um <= 0).
std::string CutToWidth(std::string line, const render::Font& font, int width_um,
                       render::TextMetrics& metrics);

std::vector<std::string> WrapText(std::string text, const render::Font& font, int width_um,
                                  bool word_wrap, render::TextMetrics& metrics);

}  // namespace kavrelin::engine
