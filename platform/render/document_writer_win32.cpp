// Windows: PDF first, then PNG (GDI+) and text, as on Linux.
#include "platform/render/document_writer.h"
#include "platform/render/writers.h"

namespace kavrelin::render {

const std::vector<const DocumentWriter*>& DocumentWriters() {
  static const std::vector<const DocumentWriter*> writers = {
      &PdfDocumentWriter(), &PngDocumentWriter(), &TextDocumentWriter()};
  return writers;
}

}  // namespace kavrelin::render
