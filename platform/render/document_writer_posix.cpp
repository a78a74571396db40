// Linux: text, PDF and PNG, each file written whole or not at all.
#include <stdexcept>

#include "platform/render/document_writer.h"
#include "platform/render/pdf_writer.h"
#include "platform/render/render_cairo.h"
#include "platform/render/render_text.h"
#include "platform/sys/atomic_file.h"

namespace kavrelin::render {

// Built on the first call and shared afterwards; the extensions must stay in step with the
// branches of WriteDocument.
const std::vector<OutputFormat>& OutputFormats() {
  static const std::vector<OutputFormat> formats = {
      {".pdf", "PDF document"}, {".png", "PNG image"}, {".txt", "Text"}};
  return formats;
}

void WriteDocument(const Document& document, const std::string& path) {
  const std::string extension = FileExtension(path);
  if (extension == ".txt")
    return sys::WriteFileAtomically(path, [&](const std::string& temporary) {
      // WriteTextFile truncates whatever it opens, so it gets the temporary name, never the final
      // path.
      WriteTextFile(RenderText(document), temporary);
    });
  if (extension == ".pdf")
    return sys::WriteFileAtomically(
        path, [&](const std::string& temporary) { WritePdf(document, temporary); });
  // Not wrapped like the other two, because WritePngPages calls WriteFileAtomically itself for
  // each page's file.
  if (extension == ".png") return WritePngPages(document, path, kDefaultPngDpi);
  throw std::runtime_error("Unsupported output file type \"" + extension +
                           "\": use .pdf, .png or .txt");
}

}  // namespace kavrelin::render
