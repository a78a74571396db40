// Windows: text only, written whole or not at all; PDF and PNG are written by the Linux build.
#include <stdexcept>

#include "platform/render/document_writer.h"
#include "platform/render/render_text.h"
#include "platform/sys/atomic_file.h"

namespace kavrelin::render {

void WriteDocument(const Document& document, const std::string& path) {
  const std::string extension = FileExtension(path);
  if (extension == ".txt")
    return sys::WriteFileAtomically(path, [&](const std::string& temporary) {
      WriteTextFile(RenderText(document), temporary);
    });
  throw std::runtime_error(
      "Unsupported output file type \"" + extension +
      "\" on Windows: only .txt is written here (.pdf and .png need the Linux build)");
}

}  // namespace kavrelin::render
