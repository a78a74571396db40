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

// A query stopped at the session's time limit. A check that the layer runs
// for a query and that may fail on its own (its failure then ignored) lets
// this one through: the limit is the query's, not the check's.
class QueryTimeLimitError : public OracleError {
 public:
  using OracleError::OracleError;
};

}  // namespace kavrelin::oracle
