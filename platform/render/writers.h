// The document writers' back ends, for the platform lists in
// document_writer_posix.cpp and document_writer_win32.cpp. Each is made on
// first use and lives as long as the process.
#pragma once

#include "platform/render/document_writer.h"

namespace kavrelin::render {

const DocumentWriter& TextDocumentWriter();  // text_writer.cpp, both builds
const DocumentWriter& PngDocumentWriter();   // png_document_writer.cpp, both builds
const DocumentWriter& PdfDocumentWriter();   // pdf_document_writer.cpp

}  // namespace kavrelin::render
