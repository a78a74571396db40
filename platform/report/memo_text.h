// Memo text: the pieces of a memo's text, literal runs and references in
// braces, {pipeline.FIELD} for a field and {#NAME} for a system variable
// (PAGE, PAGES, PAGEOFPAGES, DATE, TIME, DATETIME). "{{" and "}}" stand for
// literal braces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavrelin::engine {

struct MemoPiece {
  enum class Kind { Literal, Field, Variable } kind = Kind::Literal;
  std::string text;      // Literal: the text; Variable: the name
  std::string pipeline;  // Field
  std::string field;     // Field
};

// Splits text into pieces. Returns false (and no pieces) for an unclosed or
// empty brace, or a reference without "pipeline." or "#".
bool ParseMemoText(std::string_view text, std::vector<MemoPiece>& pieces);

}  // namespace kavrelin::engine
