/*
 * Scans memo text once from left to right. Plain letters and doubled braces gather in a literal
 * buffer, which is flushed when a reference is reached and again at the end, so the pieces keep
 * the order of the text. One malformed brace fails the whole text.
 */
#include "platform/report/memo_text.h"

namespace kavrelin::engine {
namespace {

bool ParseReference(std::string_view inner, MemoPiece& piece) {
  if (inner.empty()) return false;
  if (inner.front() == '#') {
    piece.kind = MemoPiece::Kind::Variable;
    piece.text = std::string(inner.substr(1));
    return !piece.text.empty();
  }
  const std::size_t dot = inner.find('.');
  // The first dot splits, so only a field name can hold further dots: "a.b.c" gives pipeline "a"
  // and field "b.c".
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == inner.size()) return false;
  piece.kind = MemoPiece::Kind::Field;
  piece.pipeline = std::string(inner.substr(0, dot));
  piece.field = std::string(inner.substr(dot + 1));
  return true;
}

}  // namespace

bool ParseMemoText(std::string_view text, std::vector<MemoPiece>& pieces) {
  pieces.clear();
  std::string literal;
  std::size_t index = 0;
  while (index < text.size()) {
    const char letter = text[index];
    // Tested before the single braces, which would otherwise take "{{x}}" for a reference; it
    // gives the literal "{x}".
    if ((letter == '{' || letter == '}') && index + 1 < text.size() && text[index + 1] == letter) {
      literal += letter;
      index += 2;
      continue;
    }
    if (letter == '}') return pieces.clear(), false;
    if (letter != '{') {
      literal += letter;
      ++index;
      continue;
    }
    const std::size_t close = text.find('}', index);
    MemoPiece reference;
    if (close == std::string_view::npos ||
        !ParseReference(text.substr(index + 1, close - index - 1), reference))
      return pieces.clear(), false;
    if (!literal.empty()) pieces.push_back({MemoPiece::Kind::Literal, std::move(literal), {}, {}});
    // A moved-from string has no guaranteed content, so it is emptied before the next run.
    literal.clear();
    pieces.push_back(std::move(reference));
    index = close + 1;
  }
  if (!literal.empty()) pieces.push_back({MemoPiece::Kind::Literal, std::move(literal), {}, {}});
  return true;
}

}  // namespace kavrelin::engine
