// Windows: text and PNG, each file written whole or not at all; PDF is
// written by the Linux build.
#include <stdexcept>

#include "platform/render/document_writer.h"
#include "platform/render/png_writer.h"
#include "platform/render/render_text.h"
#include "platform/sys/atomic_file.h"

namespace kavrelin::render {

// PDF joins the list, first, once the PDF writer is built for Windows.
const std::vector<OutputFormat>& OutputFormats() {
  static const std::vector<OutputFormat> formats = {{".png", "PNG image"}, {".txt", "Text"}};
  return formats;
}

void WriteDocument(const Document& document, const std::string& path) {
  const std::string extension = FileExtension(path);
  if (extension == ".txt")
    return sys::WriteFileAtomically(path, [&](const std::string& temporary) {
      WriteTextFile(RenderText(document), temporary);
    });
  if (extension == ".png") return WritePngPages(document, path, kDefaultPngDpi);
  throw std::runtime_error("Unsupported output file type \"" + extension +
                           "\" on Windows: use .png or .txt (.pdf needs the Linux build)");
}

}  // namespace kavrelin::render
