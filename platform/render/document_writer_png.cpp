// The PNG writer (both builds): every page through the platform's WritePng
// (png_file.h), one file each.
#include "platform/render/document_writer.h"
#include "platform/render/png_file.h"

namespace kavrelin::render {
namespace {

class PngWriter final : public DocumentWriter {
 public:
  OutputFormat Format() const override { return {".png", "PNG image"}; }
  void Write(const Document& document, const std::string& path) const override {
    WritePngPages(document, path, kDefaultPngDpi);
  }
};

}  // namespace

const DocumentWriter& PngDocumentWriter() {
  static const PngWriter writer;
  return writer;
}

}  // namespace kavrelin::render
