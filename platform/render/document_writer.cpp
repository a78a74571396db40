#include "platform/render/document_writer.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

#include "platform/sys/ascii_case.h"

namespace kavrelin::render {

std::string FileExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return sys::LowerAscii(path.substr(dot));
}

void WriteTextFile(const std::string& text, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot write the file " + path);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A full disk shows only when the buffer goes out: the close is checked.
  out.close();
  if (!out) throw std::runtime_error("Cannot write the file " + path);
}

}  // namespace kavrelin::render
