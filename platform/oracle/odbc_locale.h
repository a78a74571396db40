// Drivers without wide-character functions (the SQLite driver is one) get
// their text from the driver manager, which converts UTF-16 to the charset
// of the process locale at each call. UnicodeConversionScope makes that
// charset UTF-8 while it lives, so the driver receives and returns UTF-8
// (what it stores); every operation of the layer that calls ODBC holds one.
//
// Natively LC_CTYPE is C.UTF-8 for the scope and is put back after it. On Windows the driver
// manager is odbc32 and there is nothing to do; under Wine the i386
// unixODBC sees Wine's own locale, which the environment must make UTF-8
// (LC_ALL=C.UTF-8 or a UTF-8 LANG).
#pragma once

#include <optional>
#include <string>

namespace kavrelin::oracle {

class UnicodeConversionScope {
 public:
  UnicodeConversionScope();
  ~UnicodeConversionScope();
  UnicodeConversionScope(const UnicodeConversionScope&) = delete;
  UnicodeConversionScope& operator=(const UnicodeConversionScope&) = delete;

 private:
  // The LC_CTYPE name to put back; empty when nothing was switched (and
  // always on Windows).
  std::optional<std::string> previous_;
};

// Whether narrow (SQL_C_CHAR) text from a driver that converts to the
// process's charset, or keeps UTF-8 itself, arrives as UTF-8 inside a
// UnicodeConversionScope. Natively it does when the scope's C.UTF-8 (or the
// process's own locale) is UTF-8. On Windows narrow text is in the ANSI code
// page, so the layer reads wide text there.
bool NarrowOdbcTextIsUtf8();

}  // namespace kavrelin::oracle
