/*
 * Fits text to a width as the given metrics measure it, either by wrapping it into lines or by
 * cutting one line short. Wrapping splits at explicit breaks first, then fills lines word by word,
 * and goes between code points only for a word too wide by itself. Finished lines collect in one
 * output list while a separate string holds the line still being filled.
 */
#include "platform/report/text_wrap.h"

#include "platform/sys/utf8.h"

namespace kavrelin::engine {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  // Starting with one line makes empty text give one empty line, and a break at the end leaves an
  // empty last line.
  std::vector<std::string> lines(1);
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char letter = text[index];
    if (letter == '\r' && index + 1 < text.size() && text[index + 1] == '\n') continue;
    if (letter == '\n' || letter == '\r')
      lines.emplace_back();
    else
      lines.back() += letter;
  }
  return lines;
}

// Breaks a word wider than the width between characters.
void BreakWord(const std::string& word, const render::Font& font, int width_um,
               render::TextMetrics& metrics, std::vector<std::string>& out, std::string& current) {
  std::size_t offset = 0;
  while (offset < word.size()) {
    const std::size_t start = offset;
    sys::NextCodePoint(word, offset);
    const std::string candidate = current + word.substr(start, offset - start);
    // An empty current takes its character however wide it is, so no empty line is pushed and a
    // very narrow width still moves forward.
    if (!current.empty() && metrics.TextWidthUm(font, candidate) > width_um) {
      out.push_back(current);
      current = word.substr(start, offset - start);
    } else {
      current = candidate;
    }
  }
}

void WrapLine(const std::string& line, const render::Font& font, int width_um,
              render::TextMetrics& metrics, std::vector<std::string>& out) {
  std::string current;
  std::size_t index = 0;
  while (index < line.size()) {
    std::size_t end = line.find(' ', index);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(index, end - index);
    std::string candidate = current;
    if (!candidate.empty()) candidate += ' ';
    candidate += word;
    if (metrics.TextWidthUm(font, candidate) <= width_um) {
      current = candidate;
    } else if (!current.empty() && metrics.TextWidthUm(font, word) <= width_um) {
      out.push_back(current);
      current = word;
    } else {
      // The word starts on the line already begun, and its tail stays in current for the next word
      // to join. With room for four equally wide characters, "ab cdefgh" gives "ab c", "defg" and
      // "h".
      if (!current.empty()) current += ' ';
      BreakWord(word, font, width_um, metrics, out, current);
    }
    index = end + 1;
  }
  // Pushed even when empty, so a blank line in the text keeps its place.
  out.push_back(current);
}

}  // namespace

std::string CutToWidth(std::string line, const render::Font& font, int width_um,
                       render::TextMetrics& metrics) {
  if (width_um <= 0 || line.empty() || metrics.TextWidthUm(font, line) <= width_um) return line;
  std::vector<std::size_t> ends;  // the byte offset after each character
  for (std::size_t offset = 0; offset < line.size();) {
    sys::NextCodePoint(line, offset);
    ends.push_back(offset);
  }
  // The first character always shows; find the last end that still fits.
  std::size_t low = 0, high = ends.size() - 1;
  while (low < high) {
    // Rounded up so that the range always shrinks: with low 3 and high 4, rounding down would try
    // 3 again without end.
    const std::size_t middle = (low + high + 1) / 2;
    if (metrics.TextWidthUm(font, std::string_view(line).substr(0, ends[middle])) <= width_um) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  line.resize(ends[low]);
  return line;
}

std::vector<std::string> WrapText(std::string text, const render::Font& font, int width_um,
                                  bool word_wrap, render::TextMetrics& metrics) {
  bool has_break = false;
  for (char letter : text) has_break = has_break || letter == '\n' || letter == '\r';
  if (!word_wrap && !has_break) {
    std::vector<std::string> line;
    line.push_back(std::move(text));
    return line;
  }
  std::vector<std::string> lines = SplitLines(text);
  if (!word_wrap || width_um <= 0) return lines;
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) WrapLine(line, font, width_um, metrics, wrapped);
  return wrapped;
}

}  // namespace kavrelin::engine
