// The text writer (both builds): the text renderer's pages as a .txt file.
#include "platform/render/document_writer.h"
#include "platform/render/render_text.h"
#include "platform/sys/atomic_file.h"

namespace kavrelin::render {
namespace {

class TextWriter final : public DocumentWriter {
 public:
  OutputFormat Format() const override { return {".txt", "Text"}; }
  void Write(const Document& document, const std::string& path) const override {
    sys::WriteFileAtomically(path, [&](const std::string& temporary) {
      WriteTextFile(RenderText(document), temporary);
    });
  }
};

}  // namespace

const DocumentWriter& TextDocumentWriter() {
  static const TextWriter writer;
  return writer;
}

}  // namespace kavrelin::render
