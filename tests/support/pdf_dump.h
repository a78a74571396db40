// A PDF file as readable text, for goldens that a failure shows as a diff:
// the file's own bytes with every Flate stream inflated; a stream of lines
// (content streams, ToUnicode maps) written out with each byte outside
// printable ASCII as \xHH, an embedded font file as lines of hex, 32 bytes
// each, with the offset of the first. What changed between two files is then the lines that differ.
#pragma once

#include <string>

namespace kavrelin::testing {

// Throws std::runtime_error when a stream cannot be inflated.
std::string ReadablePdf(const std::string& bytes);

}  // namespace kavrelin::testing
