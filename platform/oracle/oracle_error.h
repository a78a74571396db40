// OracleError: every failure of the Oracle access layer. The message is the
// exact text the callers and the users see (driver messages included, never
// a password).
#pragma once

#include <stdexcept>
#include <string>

namespace kavrelin::oracle {

class OracleError : public std::runtime_error {
 public:
  explicit OracleError(const std::string& message, int error_code = 0)
      : std::runtime_error(message), error_code_(error_code) {}

  // The driver's native error code, or 0 for the layer's own errors.
  int ErrorCode() const { return error_code_; }

 private:
  int error_code_;
};

}  // namespace kavrelin::oracle
