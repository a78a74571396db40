// Windows: text only; PDF and PNG are written by the Linux build.
#include <stdexcept>

#include "platform/render/document_writer.h"
#include "platform/render/render_text.h"

namespace kavrelin::render {

void WriteDocument(const Document& document, const std::string& path) {
  const std::string extension = FileExtension(path);
  if (extension == ".txt") return WriteTextFile(RenderText(document), path);
  throw std::runtime_error(
      "Unsupported output file type \"" + extension +
      "\" on Windows: only .txt is written here (.pdf and .png need the Linux build)");
}

}  // namespace kavrelin::render
