// The driver's messages for a failed ODBC call, gathered with SQLGetDiagRecW
// into the text an OracleError carries.
#pragma once

#include <string>

#include "platform/oracle/odbc_text.h"

namespace kavrelin::oracle {

inline bool Succeeded(SQLRETURN result) {
  return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

struct Diagnostic {
  std::string message;    // all records, one per line, without SQLSTATE prefixes
  std::string sql_state;  // of the first record
  int native_error = 0;   // of the first record
};

Diagnostic ReadDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle);

// Throws OracleError with the driver's message (or `fallback` when the
// driver gives none) unless `result` succeeded.
void CheckOdbc(SQLRETURN result, SQLSMALLINT handle_type, SQLHANDLE handle, const char* fallback);

}  // namespace kavrelin::oracle
