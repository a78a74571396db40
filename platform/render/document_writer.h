// WriteDocument: saves a laid-out document to a file, the format chosen by
// the file's extension (case ignored): .pdf and .png through cairo (Linux
// only), .txt through the text renderer. A .png holds one page: the first
// page goes to the path itself, page N (N > 1) to "<stem>-N.png" beside it.
// Throws std::runtime_error with a clear text when the extension is not
// supported on this platform or the file cannot be written. Each file is
// written whole or not at all (sys/atomic_file.h): a failed write leaves what
// was there before.
#pragma once

#include <string>

#include "platform/render/page.h"

namespace kavrelin::render {

void WriteDocument(const Document& document, const std::string& path);

// The lower-case extension of path, with its dot ("" when none).
std::string FileExtension(const std::string& path);
// Writes text to path as bytes; throws std::runtime_error on failure.
void WriteTextFile(const std::string& text, const std::string& path);

}  // namespace kavrelin::render
