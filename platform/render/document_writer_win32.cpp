// Windows: PNG (GDI+) and text. The PDF writer is not built for Windows
// yet; once it is, it joins this list first, as on Linux.
#include "platform/render/document_writer.h"
#include "platform/render/writers.h"

namespace kavrelin::render {

const std::vector<const DocumentWriter*>& DocumentWriters() {
  static const std::vector<const DocumentWriter*> writers = {&PngDocumentWriter(),
                                                             &TextDocumentWriter()};
  return writers;
}

}  // namespace kavrelin::render
