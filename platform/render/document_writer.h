// WriteDocument: saves a laid-out document to a file, the format chosen by
// the file's extension (case ignored): .pdf through our PDF writer (Linux
// only), .png through cairo on Linux and GDI+ on Windows (png_writer.h),
// .txt through the text renderer. OutputFormats lists what this build
// writes, for save dialogs. A .png holds one page: the first
// page goes to the path itself, page N (N > 1) to "<stem>-N.png" beside it.
// Throws std::runtime_error with a clear text when the extension is not
// supported on this platform or the file cannot be written. Each file is
// written whole or not at all (sys/atomic_file.h): a failed write leaves what
// was there before.
#pragma once

#include <string>
#include <vector>

#include "platform/render/page.h"

namespace kavrelin::render {

void WriteDocument(const Document& document, const std::string& path);

struct OutputFormat {
  const char* extension;    // with its dot: ".pdf"
  const char* description;  // "PDF document"
};
// The formats WriteDocument writes in this build, the preferred first.
const std::vector<OutputFormat>& OutputFormats();

// The lower-case extension of path, with its dot ("" when none).
std::string FileExtension(const std::string& path);
// Writes text to path as bytes; throws std::runtime_error on failure.
void WriteTextFile(const std::string& text, const std::string& path);

}  // namespace kavrelin::render
