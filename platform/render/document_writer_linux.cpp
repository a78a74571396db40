// Linux: text, PDF and PNG.
#include <stdexcept>

#include "platform/render/document_writer.h"
#include "platform/render/pdf_writer.h"
#include "platform/render/render_cairo.h"
#include "platform/render/render_text.h"

namespace kavrelin::render {

void WriteDocument(const Document& document, const std::string& path) {
  const std::string extension = FileExtension(path);
  // RenderText finishes before WriteTextFile opens the path, so an exception while rendering
  // leaves an existing file untouched.
  if (extension == ".txt") return WriteTextFile(RenderText(document), path);
  if (extension == ".pdf") return WritePdf(document, path);
  // May write several files: the path itself and numbered ones beside it.
  if (extension == ".png") return WritePngPages(document, path, kDefaultPngDpi);
  // A path without an extension ends here too.
  throw std::runtime_error("Unsupported output file type \"" + extension +
                           "\": use .pdf, .png or .txt");
}

}  // namespace kavrelin::render
