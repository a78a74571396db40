// ReportError: the report engine's failures, each carrying the engine's exact
// message ("Invalid Template Format", "Record not found: X", ...).
#pragma once

#include <stdexcept>
#include <string>

namespace kavrelin::engine {

class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kavrelin::engine
