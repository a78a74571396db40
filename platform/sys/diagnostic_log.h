// The diagnostic sink: errors the library catches and does not show (the
// real text behind "Bağlantı Hatası", a registry failure, ...) are written
// here for the administrator. On Windows to the debugger (OutputDebugStringW),
// elsewhere to stderr; on both, also appended to an optional log file named
// in the library's settings. Never pass a password or other secret.
#pragma once

#include <string>

namespace kavrelin::sys {

// Writes one line, prefixed with "Kavrelin: ". Never throws.
void Diagnostic(const std::string& text);

// The optional log file (UTF-8 path); empty for none. Never throws.
void SetDiagnosticFile(const std::string& path);

}  // namespace kavrelin::sys
