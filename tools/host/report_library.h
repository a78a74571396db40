// ReportLibrary: the report library loaded at run time, as the membership
// host loads it (dlopen / LoadLibrary), with the three exports a host calls
// for a batch of reports. The platform loader is behind
// report_library_module.h.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace kavrelin::tools {

class LibraryLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ReportLibrary {
 public:
  virtual ~ReportLibrary() = default;
  virtual int32_t Connectrpr() = 0;
  virtual int32_t raporla(const char* kurumno, int32_t sqlid, int32_t itemid) = 0;
  virtual int32_t Kapat() = 0;
};

// Loads the library at path, or, when path is empty, the one beside this
// program (then the build tree's boundary/ folder, then the system's search
// path). The caller owns the result; destroying it unloads the library.
// Throws LibraryLoadError with the loader's text.
std::unique_ptr<ReportLibrary> LoadReportLibrary(const std::string& path);

}  // namespace kavrelin::tools
