/*
 * Saves a document by comparing the path's lower-cased extension with each writer's format in list
 * order, then leaves the whole job to the first match. OutputFormats walks the same list, so the
 * formats offered are the ones WriteDocument accepts. WriteTextFile overwrites its target
 * directly; the text writer gets its whole-or-nothing result by passing it a temporary path.
 */
#include "platform/render/document_writer.h"

#include <cctype>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/sys/ascii_case.h"
#include "platform/sys/atomic_file.h"

namespace kavrelin::render {

std::string FileExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder: "out.d/report" gives "",
  // "out.d/a.tar.PDF" gives ".pdf".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return sys::LowerAscii(path.substr(dot));
}

void WriteTextFile(const std::string& text, const std::string& path) {
  // Binary mode keeps Windows from turning "\n" into "\r\n".
  std::ofstream out(sys::FileSystemPath(path), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot write the file " + path);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A full disk shows only when the buffer goes out: the close is checked.
  out.close();
  if (!out) throw std::runtime_error("Cannot write the file " + path);
}

const std::vector<const DocumentWriter*>& DocumentWriters() {
  static const std::vector<const DocumentWriter*> writers = {
      &PdfDocumentWriter(), &PngDocumentWriter(), &TextDocumentWriter()};
  return writers;
}

std::vector<OutputFormat> OutputFormats() {
  std::vector<OutputFormat> formats;
  for (const DocumentWriter* writer : DocumentWriters()) formats.push_back(writer->Format());
  return formats;
}

void WriteDocument(const Document& document, const std::string& path) {
  const std::string extension = FileExtension(path);
  std::string known;
  for (const DocumentWriter* writer : DocumentWriters()) {
    if (extension == writer->Format().extension) return writer->Write(document, path);
    // Gathered while searching, so a failed search ends with ".pdf, .png, .txt" for the error.
    known += std::string(known.empty() ? "" : ", ") + writer->Format().extension;
  }
  throw std::runtime_error("Unsupported output file type \"" + extension + "\": use " + known);
}

}  // namespace kavrelin::render
