// Document writers: one interface over every file a laid-out document is
// saved as, one back end per format and file, and WriteDocument, which picks
// the writer by the file's extension (case ignored). The writers, the same
// in both builds: PDF (document_writer_pdf.cpp over pdf_file.h), PNG
// (document_writer_png.cpp over png_file.h: cairo on Linux, GDI+ on
// Windows) and text (document_writer_text.cpp). A .png holds one page:
// the first page goes to the path itself, page N (N > 1) to "<stem>-N.png"
// beside it. Every writer writes each file whole or not at all
// (sys/atomic_file.h): a failed write leaves what was there before. Printing
// is not a writer: the preview draws pages onto the printer's device context
// (render_gdi.h, or lp with a PDF in the terminal).
#pragma once

#include <string>
#include <vector>

#include "platform/render/page.h"

namespace kavrelin::render {

struct OutputFormat {
  const char* extension;    // lower case, with its dot: ".pdf"
  const char* description;  // "PDF document"
};

class DocumentWriter {
 public:
  virtual ~DocumentWriter() = default;
  virtual OutputFormat Format() const = 0;
  // Writes document to path; throws std::runtime_error with a clear text
  // when it cannot.
  virtual void Write(const Document& document, const std::string& path) const = 0;
};

// This build's writers, the preferred first. They live as long as the
// process and are made on first use; the caller owns none of them.
const std::vector<const DocumentWriter*>& DocumentWriters();
// Their formats, in the same order, for save dialogs.
std::vector<OutputFormat> OutputFormats();

// Writes document with the writer of path's extension. Throws
// std::runtime_error naming the extensions this build writes when none
// fits, or the writer's error.
void WriteDocument(const Document& document, const std::string& path);

// The lower-case extension of path, with its dot ("" when none).
std::string FileExtension(const std::string& path);
// Writes text to path as bytes; throws std::runtime_error on failure.
void WriteTextFile(const std::string& text, const std::string& path);

// The back ends, for the list of DocumentWriters(); each is made on first
// use and lives as long as the process.
const DocumentWriter& PdfDocumentWriter();   // document_writer_pdf.cpp
const DocumentWriter& PngDocumentWriter();   // document_writer_png.cpp
const DocumentWriter& TextDocumentWriter();  // document_writer_text.cpp

}  // namespace kavrelin::render
