// The PDF writer as a document writer (both builds): our own PDF file
// (pdf_file.h), written whole or not at all.
#include "platform/render/document_writer.h"
#include "platform/render/pdf_file.h"
#include "platform/sys/atomic_file.h"

namespace kavrelin::render {
namespace {

class PdfDocumentWriterImpl final : public DocumentWriter {
 public:
  OutputFormat Format() const override { return {".pdf", "PDF document"}; }
  void Write(const Document& document, const std::string& path) const override {
    sys::WriteFileAtomically(path,
                             [&](const std::string& temporary) { WritePdf(document, temporary); });
  }
};

}  // namespace

const DocumentWriter& PdfDocumentWriter() {
  static const PdfDocumentWriterImpl writer;
  return writer;
}

}  // namespace kavrelin::render
