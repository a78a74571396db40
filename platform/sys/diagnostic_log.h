// The diagnostic sink: errors the library catches and does not show (the
// real text behind "Bağlantı Hatası", a registry failure, ...) are written
// here for the administrator. On Windows to the debugger (OutputDebugStringW),
// elsewhere to stderr; on both, also appended to an optional log file named
// in the library's settings, each line there opened with its time (UTC).
// While a report runs, every line names its member and item. Never pass a
// password or other secret.
#pragma once

#include <string>

namespace kavrelin::sys {

// Writes one line, prefixed with "Kavrelin: " and the current context.
// Never throws.
void Diagnostic(const std::string& text);

// The optional log file (UTF-8 path); empty for none. Never throws.
void SetDiagnosticFile(const std::string& path);

// Names what the library is working on ("member 1003, item 2") in every
// diagnostic line while it lives; the previous context comes back after it.
class DiagnosticContext {
 public:
  explicit DiagnosticContext(const std::string& context);
  ~DiagnosticContext();
  DiagnosticContext(const DiagnosticContext&) = delete;
  DiagnosticContext& operator=(const DiagnosticContext&) = delete;

 private:
  std::string previous_;
};

// While one lives, the lines meant for stderr or the debugger wait and are
// written, in order, when the last one ends; the log file gets each line at
// once. A full-screen terminal that shares stderr's terminal holds one, so
// that no line is written over its screen.
class HeldDiagnosticEcho {
 public:
  HeldDiagnosticEcho();
  ~HeldDiagnosticEcho();
  HeldDiagnosticEcho(const HeldDiagnosticEcho&) = delete;
  HeldDiagnosticEcho& operator=(const HeldDiagnosticEcho&) = delete;
};

}  // namespace kavrelin::sys
